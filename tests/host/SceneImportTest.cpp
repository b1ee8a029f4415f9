// The host side of importing files: scene-loader nodes and the file import, materials in
// documents, texture tags, texture paths, image headers and Phong shading.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "Material.h"
#include "Registry.h"
#include "SceneLoader.h"
#include "Session.h"
#include "TempFolder.h"

namespace {

/// A loader that takes files whose name ends in its suffix and records what it was given.
struct Journal {
    // Log of each Init, Identify and Load, tagged with the loader's suffix, in call order.
    std::vector<std::string> calls;
    // The size argument that each Identify received, in call order.
    std::vector<Int32> probeSizes;
    // What every Load returns; a test sets it before importing.
    Int32 answer = FILEERROR_NONE;
};
// Shared by all loader classes; each phase of a test starts by assigning a fresh Journal.
Journal journal;

// Each suffix character makes a separate class with its own Alloc, so two loaders can be
// registered from one template.
template <char Suffix> class SuffixLoader : public SceneLoaderData {
public:
    static NodeData* Alloc() { return new SuffixLoader; }
    Bool Init(GeListNode* node) override {
        // Writes 7 into the node's container; Load overwrites it with 8, so the value shows which
        // of the two ran last on that node.
        static_cast<BaseList2D*>(node)->GetDataInstance()->SetInt32(1, 7);
        journal.calls.push_back(std::string("init ") + Suffix);
        return true;
    }
    Bool Identify(BaseSceneLoader*, Filename const& name, UChar*, Int32 size) override {
        journal.calls.push_back(std::string("identify ") + Suffix);
        journal.probeSizes.push_back(size);
        // Takes the file only when its name ends in the suffix; the probed bytes themselves are
        // ignored.
        return name.CheckSuffix(String(std::string(1, Suffix).c_str()));
    }
    Int32 Load(BaseSceneLoader* node, Filename const&, BaseDocument* doc, Int32 flags, String* error,
               BaseThread* thread) override {
        // Records the flags and which of doc, error and thread were passed, so the test can check
        // what the host hands over.
        journal.calls.push_back(std::string("load ") + Suffix + " " + std::to_string(flags) +
                                (doc ? " doc" : "") + (error ? " error" : "") + (thread ? " thread" : ""));
        node->GetDataInstance()->SetInt32(1, 8);
        // Sets the message only when the host supplies a place for it; importFile then returns it.
        if (error)
            *error = "said";
        return journal.answer;
    }
};

TEST(SceneImport, AsksTheLoadersInOrderAndLetsTheFirstThatTakesTheFileLoadIt) {
    host::Session session;
    journal = Journal();
    ASSERT_TRUE(RegisterSceneLoaderPlugin(10, "A", 0, SuffixLoader<'a'>::Alloc, ""));
    ASSERT_TRUE(RegisterSceneLoaderPlugin(11, "B", 0, SuffixLoader<'b'>::Alloc, ""));
    // Refused for its null allocator, so no node for id 12 ever exists.
    EXPECT_FALSE(RegisterSceneLoaderPlugin(12, "C", 0, nullptr, "")) << "no allocator";
    hosttest::TempFolder folder;
    // 3000 bytes is more than the probe reads, while small.b has only two.
    folder.write("x.b", std::string(3000, 'x'));
    folder.write("small.b", "xy");
    BaseDocument* doc = session.newDocument();

    host::Session::Import r = session.importFile(doc, Filename((folder.path() / "x.b").string().c_str()), 3);
    EXPECT_EQ(r.loader, 11);
    EXPECT_EQ(r.error, FILEERROR_NONE);
    EXPECT_EQ(r.message, "said");
    // Loaders are asked in registration order, each initialised just before its first Identify. A
    // declines the .b name and B takes it, receiving flags 3, the document and an error string but
    // no thread.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"init a", "identify a", "init b", "identify b",
                                                       "load b 3 doc error"}));
    EXPECT_EQ(journal.probeSizes, (std::vector<Int32>{1024, 1024})) << "the first 1024 bytes";

    journal = Journal();
    journal.answer = FILEERROR_READ;
    r = session.importFile(doc, Filename((folder.path() / "small.b").string().c_str()), 0);
    EXPECT_EQ(r.error, FILEERROR_READ) << "the loader's answer";
    EXPECT_EQ(journal.probeSizes, (std::vector<Int32>{2, 2})) << "a shorter file gives fewer bytes";
    // The nodes made by the first import are reused, so this import starts straight at Identify.
    EXPECT_EQ(journal.calls.front(), "identify a") << "the nodes are kept: no second Init";
    EXPECT_EQ(session.sceneLoader(11)->GetDataInstance()->GetInt32(1), 8) << "settings stay for the session";

    journal = Journal();
    folder.write("x.c", "x");
    r = session.importFile(doc, Filename((folder.path() / "x.c").string().c_str()), 0);
    // Loader 0 means no loader took the file, which reports FILEERROR_OPEN, the same as a file
    // that does not open.
    EXPECT_EQ(r.loader, 0);
    EXPECT_EQ(r.error, FILEERROR_OPEN) << "no loader takes it";
    r = session.importFile(doc, Filename((folder.path() / "missing.b").string().c_str()), 0);
    EXPECT_EQ(r.error, FILEERROR_OPEN);
    // The two entries are the Identify calls made for x.c; missing.b adds none.
    EXPECT_EQ(journal.calls.size(), 2u) << "a file that does not open is shown to no loader";
    EXPECT_EQ(session.sceneLoader(12), nullptr);
}

TEST(SceneImport, DescriptionsLoadByRegisteredId) {
    host::Session session;
    Description d;
    // LoadDescription succeeds only for an id registered with RegisterDescription, and loaded()
    // then reports that id.
    EXPECT_FALSE(d.LoadDescription(5));
    ASSERT_TRUE(RegisterDescription(5, "Fthing"));
    EXPECT_TRUE(d.LoadDescription(5));
    EXPECT_EQ(d.loaded(), 5);
}

TEST(SceneImport, DocumentsOwnTheirMaterials) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    Material* a = Material::Alloc();
    Material* b = Material::Alloc();
    Material* c = Material::Alloc();
    ASSERT_TRUE(a && b && c);
    // Any type other than the host's own material answers null.
    EXPECT_EQ(Material::Alloc(5), nullptr) << "only the host's own material";
    doc->InsertMaterial(a);
    doc->InsertMaterial(b);
    // Without a predecessor a material goes first; with one it goes right after it. Inserting a
    // gives [a], then b gives [b, a], then c after a gives [b, a, c].
    doc->InsertMaterial(c, a);
    std::vector<BaseMaterial*> order;
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
        order.push_back(m);
    EXPECT_EQ(order, (std::vector<BaseMaterial*>{b, a, c})) << "first, first, after a";
    EXPECT_FALSE(a->GetChannelState(CHANNEL_COLOR)) << "channels start off";
    EXPECT_EQ(a->GetChannel(10), nullptr);
    BaseContainer bc;
    bc.SetFloat(BASECHANNEL_BRIGHTNESS_EX, 0.5);
    a->GetChannel(CHANNEL_ALPHA)->SetData(bc);
    bc.SetFloat(BASECHANNEL_BRIGHTNESS_EX, 0.75);
    bc.SetInt32(BASECHANNEL_MIXMODE_EX, 2);
    // The second SetData writes the brightness again and adds the mix mode; a count of 2 shows
    // that the brightness key was overwritten, not added twice.
    a->GetChannel(CHANNEL_ALPHA)->SetData(bc);
    EXPECT_EQ(a->GetChannel(CHANNEL_ALPHA)->GetData().GetFloat(BASECHANNEL_BRIGHTNESS_EX), 0.75);
    EXPECT_EQ(a->GetChannel(CHANNEL_ALPHA)->GetData().GetCount(), 2);
    BaseMaterial* freed = b;
    BaseMaterial::Free(freed);
    EXPECT_EQ(doc->GetFirstMaterial(), a) << "a freed material leaves its document";
    // Only this allocation fails, and the document still holds a and c.
    session.failNextAllocation();
    EXPECT_EQ(Material::Alloc(), nullptr);
    // The document frees a and c at the session's end; the leak checker watches.
}

TEST(SceneImport, TexturePathsJoinTheDocumentsFolderUnlessAbsolute) {
    struct Row {
        char const* doc;
        char const* texture;
        char const* want;
        char const* why;
    };
    std::vector<Row> const rows = {
        {"/plants/fern.vdr", "leaf.png", "/plants/leaf.png", "beside the plant file"},
        {"/plants/fern.vdr", "maps/leaf.png", "/plants/maps/leaf.png", "a folder below it"},
        {"/plants/fern.vdr", "/tex/leaf.png", "/tex/leaf.png", "an absolute name stays"},
        {"/plants/fern.vdr", "C:\\tex\\leaf.png", "C:\\tex\\leaf.png", "a drive stays"},
        {"fern.vdr", "leaf.png", "leaf.png", "a plant file without a folder"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        Filename dst;
        // The third argument is left empty throughout; only the document's file name and the
        // texture name decide the result.
        ASSERT_TRUE(GenerateTexturePath(Filename(r.doc), Filename(r.texture), Filename(), &dst));
        EXPECT_EQ(host::utf8(dst.GetString()), r.want);
    }
    Filename dst;
    // An empty texture name yields no path.
    EXPECT_FALSE(GenerateTexturePath(Filename("/a.vdr"), Filename(), Filename(), &dst));
}

std::string pngHeader(char colourType) {
    // The length 25 is given because the bytes hold NULs, which would end a plain C string; the
    // colour type follows at index 25, padded with seven NULs to 33 bytes.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08", 25) + colourType +
           std::string(7, '\0');
}

std::string tiff(bool little, bool extraSamples) {
    // One directory at offset 8 with one entry: ExtraSamples (338) or ImageWidth (256), count 1.
    std::string const tag = extraSamples ? (little ? std::string("\x52\x01", 2) : std::string("\x01\x52", 2))
                                         : (little ? std::string("\x00\x01", 2) : std::string("\x01\x00", 2));
    if (little)
        return std::string("II*\0\x08\0\0\0\x01\0", 10) + tag + std::string("\x03\0\x01\0\0\0\x02\0\0\0\0\0\0\0", 14);
    return std::string("MM\0*\0\0\0\x08\0\x01", 10) + tag + std::string("\0\x03\0\0\0\x01\0\x02\0\0\0\0\0\0", 14);
}

TEST(SceneImport, BitmapsReadTheAlphaChannelsFromTheHeader) {
    host::Session session;
    hosttest::TempFolder folder;
    struct Row {
        char const* name;
        std::string bytes;
        Int32 result, alpha;
        char const* why;
    };
    std::vector<Row> const rows = {
        {"rgba.png", pngHeader(6), IMAGERESULT_OK, 1, "RGB with alpha"},
        {"greya.png", pngHeader(4), IMAGERESULT_OK, 1, "grey with alpha"},
        {"rgb.png", pngHeader(2), IMAGERESULT_OK, 0, "RGB"},
        {"cut.png", pngHeader(6).substr(0, 20), IMAGERESULT_WRONGTYPE, 0, "a PNG header cut short"},
        {"le.tif", tiff(true, true), IMAGERESULT_OK, 1, "little-endian TIFF with an extra channel"},
        {"be.tif", tiff(false, true), IMAGERESULT_OK, 1, "big-endian TIFF with an extra channel"},
        {"plain.tif", tiff(true, false), IMAGERESULT_OK, 0, "a TIFF without extra channels"},
        {"cut.tif", tiff(true, true).substr(0, 12), IMAGERESULT_WRONGTYPE, 0, "a directory past the end"},
        {"text.png", "not an image", IMAGERESULT_WRONGTYPE, 0, "neither PNG nor TIFF"},
    };
    // Each row writes its own file and reads it into a fresh bitmap. A header that is neither PNG
    // nor TIFF, or is cut short, answers IMAGERESULT_WRONGTYPE with no alpha channel.
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        folder.write(r.name, r.bytes);
        BaseBitmap* bm = BaseBitmap::Alloc();
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(bm->Init(Filename((folder.path() / r.name).string().c_str()), -1), r.result);
        EXPECT_EQ(bm->GetChannelCount(), r.alpha);
        BaseBitmap::Free(bm);
        // Free also sets the caller's pointer to null.
        EXPECT_EQ(bm, nullptr);
    }
    BaseBitmap* bm = BaseBitmap::Alloc();
    // A file that does not exist answers IMAGERESULT_NOTEXISTING rather than WRONGTYPE; here Init
    // is called without its second argument.
    EXPECT_EQ(bm->Init(Filename((folder.path() / "missing.png").string().c_str())), IMAGERESULT_NOTEXISTING);
    BaseBitmap::Free(bm);
}

/// `v` as `bytes` bytes in the byte order of a TIFF that is `little`-endian or not.
std::string tiffNumber(bool little, std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * (little ? i : bytes - 1 - i))) & 0xFF);
    return out;
}

/// A TIFF header whose first directory lies at `ifd`.
std::string tiffHead(bool little, std::uint32_t ifd) {
    // Four bytes of byte order and four of offset, so a directory placed straight after the header
    // lies at 8.
    return (little ? std::string("II*\0", 4) : std::string("MM\0*", 4)) + tiffNumber(little, ifd, 4);
}

/// A directory entry of SHORT values: its tag, its count and a value that fits the entry.
std::string tiffEntry(bool little, std::uint16_t tag, std::uint32_t count) {
    // Twelve bytes: tag 2, type 2, count 4, value 4; the value written is always 2.
    return tiffNumber(little, tag, 2) + tiffNumber(little, 3, 2) + tiffNumber(little, count, 4) +
           tiffNumber(little, 2, 4);
}

TEST(SceneImport, BitmapsFindTheFirstDirectoryWhereverItLies) {
    // Writers that put the directory after the pixels leave it far beyond any fixed header size.
    host::Session session;
    hosttest::TempFolder folder;
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        // The header's 8 bytes plus 200000 filler bytes put the directory right after the filler.
        std::uint32_t const ifd = 8 + 200000;
        folder.write("far.tif", tiffHead(little, ifd) + std::string(200000, '\x7f') + tiffNumber(little, 2, 2) +
                                    tiffEntry(little, 256, 1) + tiffEntry(little, 338, 2) + tiffNumber(little, 0, 4));
        BaseBitmap* bm = BaseBitmap::Alloc();
        EXPECT_EQ(bm->Init(Filename((folder.path() / "far.tif").string().c_str())), IMAGERESULT_OK);
        EXPECT_EQ(bm->GetChannelCount(), 2);
        BaseBitmap::Free(bm);
    }
}

TEST(SceneImport, BrokenImageHeadersHaveNoAlpha) {
    // A texture is a file from anywhere: every offset and count in its header is checked against
    // the file's length, including those whose sum with the bytes read there wraps in 32 bits.
    // Each row is read by a bitmap that held an image with alpha before, which the failure clears.
    host::Session session;
    hosttest::TempFolder folder;
    folder.write("alpha.png", pngHeader(6));
    // Readable names for the byte-order argument of the helpers.
    bool const le = true, be = false;
    std::string const png = pngHeader(6);
    struct Row {
        std::string bytes;
        Int32 result, alpha;
        char const* why;
    };
    // Traces for the bounds. tiffHead(le, 9) plus a 2-byte count makes a 10-byte file whose count
    // would need bytes 9 and 10. tiffHead(be, 7) is 8 bytes, so its count at 7 gets only one byte.
    // 65535 entries need 2 + 65535 * 12 bytes from offset 8, where only 14 exist. An entry cut to
    // 11 bytes loses its last value byte. A count of 0xFFFF is accepted and reported as is.
    std::vector<Row> const rows = {
        {std::string("\x49\x49\x2a\x00\xff\xff\xff\xff", 8), IMAGERESULT_WRONGTYPE, 0,
         "little-endian directory at 0xFFFFFFFF: its offset + 2 wraps to 1"},
        {std::string("\x4d\x4d\x00\x2a\xff\xff\xff\xfe", 8), IMAGERESULT_WRONGTYPE, 0,
         "big-endian directory at 0xFFFFFFFE: its offset + 2 wraps to 0"},
        {tiffHead(le, 8), IMAGERESULT_WRONGTYPE, 0, "a directory at the file's end"},
        {tiffHead(be, 7), IMAGERESULT_WRONGTYPE, 0, "a directory whose count is cut after a byte"},
        {tiffHead(le, 9) + tiffNumber(le, 1, 2), IMAGERESULT_WRONGTYPE, 0, "a directory count running past the end"},
        {tiffHead(le, 8) + tiffNumber(le, 1, 2) + tiffEntry(le, 338, 1).substr(0, 11), IMAGERESULT_WRONGTYPE, 0,
         "an entry cut a byte short"},
        {tiffHead(be, 8) + tiffNumber(be, 0xFFFF, 2) + tiffEntry(be, 338, 1), IMAGERESULT_WRONGTYPE, 0,
         "65535 entries announced, one there"},
        {tiffHead(le, 0) + tiffEntry(le, 338, 1), IMAGERESULT_WRONGTYPE, 0,
         "a directory at 0 reads the byte order as 18761 entries"},
        {tiffHead(le, 8) + tiffNumber(le, 1, 2) + tiffEntry(le, 338, 0xFFFFFFFFu), IMAGERESULT_WRONGTYPE, 0,
         "an extra-sample count of 2^32 - 1, -1 as a signed count"},
        {tiffHead(be, 8) + tiffNumber(be, 1, 2) + tiffEntry(be, 338, 0x10000), IMAGERESULT_WRONGTYPE, 0,
         "an extra-sample count beyond the 16-bit samples per pixel"},
        {tiffHead(be, 8) + tiffNumber(be, 1, 2) + tiffEntry(be, 338, 0xFFFF), IMAGERESULT_OK, 0xFFFF,
         "the largest extra-sample count a TIFF can hold"},
        {tiffHead(le, 8) + tiffNumber(le, 0, 2), IMAGERESULT_OK, 0, "an empty directory at the very end"},
        {tiffHead(le, 8).substr(0, 7), IMAGERESULT_WRONGTYPE, 0, "a TIFF header cut inside its offset"},
        {std::string("II*\0", 4), IMAGERESULT_WRONGTYPE, 0, "a TIFF byte order and nothing more"},
        {png.substr(0, 8), IMAGERESULT_WRONGTYPE, 0, "a PNG signature alone"},
        {png.substr(0, 25), IMAGERESULT_WRONGTYPE, 0, "a PNG cut before its colour type"},
        {png.substr(0, 12) + "IDAT" + png.substr(16), IMAGERESULT_WRONGTYPE, 0, "a PNG whose first chunk is not IHDR"},
        {"", IMAGERESULT_WRONGTYPE, 0, "a zero-length file"},
    };
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions
    // returning void, and this lambda returns the bitmap.
    auto const bitmapAfterAlpha = [&] {
        BaseBitmap* bm = BaseBitmap::Alloc();
        EXPECT_EQ(bm->Init(Filename((folder.path() / "alpha.png").string().c_str())), IMAGERESULT_OK);
        EXPECT_EQ(bm->GetChannelCount(), 1);
        return bm;
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // Every row overwrites the same file name.
        folder.write("broken.img", r.bytes);
        BaseBitmap* bm = bitmapAfterAlpha();
        EXPECT_EQ(bm->Init(Filename((folder.path() / "broken.img").string().c_str())), r.result);
        EXPECT_EQ(bm->GetChannelCount(), r.alpha);
        BaseBitmap::Free(bm);
    }
    // A folder is no image file, though it opens on some systems; nor is a pipe, whose opening
    // would wait for a writer that never comes.
    std::filesystem::create_directory(folder.path() / "folder.tif");
    // mkfifo is POSIX; the test stops if the pipe cannot be made, since the loop below needs it.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.tif").c_str(), 0600), 0);
    for (char const* name : {"folder.tif", "pipe.tif"}) {
        SCOPED_TRACE(name);
        BaseBitmap* bm = bitmapAfterAlpha();
        // Both answer IMAGERESULT_NOTEXISTING, the result for a missing file, and still clear the
        // alpha count.
        EXPECT_EQ(bm->Init(Filename((folder.path() / name).string().c_str())), IMAGERESULT_NOTEXISTING);
        EXPECT_EQ(bm->GetChannelCount(), 0);
        BaseBitmap::Free(bm);
    }
}

TEST(SceneImport, TextureTagsLinkTheirMaterialAndPhongIsOneTag) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* op = BaseObject::Alloc(Onull);
    doc->InsertObject(op, nullptr, nullptr);
    Material* mat = Material::Alloc();
    doc->InsertMaterial(mat);
    TextureTag* tag = TextureTag::Alloc();
    ASSERT_NE(tag, nullptr);
    // The tag is linked to its material before insertion; GetTag(Ttexture) then finds it on the
    // object.
    tag->SetMaterial(mat);
    op->InsertTag(tag);
    EXPECT_EQ(tag->GetMaterial(), mat);
    EXPECT_EQ(op->GetTag(Ttexture), tag);
    // A texture tag reports both TAG_VISIBLE and TAG_HIERARCHICAL.
    EXPECT_EQ(tag->GetInfo(), TAG_VISIBLE | TAG_HIERARCHICAL);

    op->SetPhong(true, true, 0.5);
    // The second call reuses the tag and overwrites its settings: the angle limit becomes false
    // and the angle becomes 1.5.
    op->SetPhong(true, false, 1.5);
    ASSERT_NE(op->GetTag(Tphong), nullptr);
    // Index 1 asks for a second tag of the type, which must not exist.
    EXPECT_EQ(op->GetTag(Tphong, 1), nullptr) << "the first Phong tag is reused";
    EXPECT_FALSE(op->GetTag(Tphong)->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
    EXPECT_EQ(op->GetTag(Tphong)->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 1.5);
    // Turning Phong off removes its tag, while the texture tag stays.
    op->SetPhong(false, false, 0.0);
    EXPECT_EQ(op->GetTag(Tphong), nullptr);
    EXPECT_EQ(op->GetTag(Ttexture), tag) << "other tags stay";
}

} // namespace
