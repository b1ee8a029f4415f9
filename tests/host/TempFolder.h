#pragma once
// A fresh folder for one test, removed at its end.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace hosttest {

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("verdo-host-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return path_; }
    /// Writes a file under the folder (making its folders).
    void write(std::string const& relative, std::string const& text) const {
        std::filesystem::path const p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

} // namespace hosttest
