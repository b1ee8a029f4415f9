#pragma once
/// The receivers that carry the engine's messages to the host console and its progress to the
/// host status bar. Both are process-wide, installed by `InitMessages`; the progress keeps only
/// the percentage it last showed.

#include <atomic>
#include <climits>
#include <string>

#include "vd/Message.h"

/// One console line per message, prefixed by its level ("Verdo Error: " ...); verbatim text
/// goes out as it is.
class C4dMessageHandler : public vd::MessageHandler {
public:
    void error(std::string const& text) override;
    void warning(std::string const& text) override;
    void info(std::string const& text) override;
    void debug(std::string const& text) override;
    void verbatim(std::string const& text) override;
};

/// Progress on the status bar: a fraction done becomes a percentage; there is no title and no
/// cancelling. A percentage the bar shows already is not sent again: a walk over millions of
/// copies reports each of them, and the bar changes at most a hundred times.
class C4dProgressHandler : public vd::ProgressHandler {
public:
    void init(std::string const& title) override;
    void clear() override;
    void spin() override;
    void setVal(double fraction) override;
    bool getCancel() const override;

private:
    /// The percentage last sent; `kNone` when the bar shows none (at first, after a clear, a spin
    /// or a new title). Engine walks report from several threads, each in turn.
    static constexpr long long kNone = LLONG_MIN;
    std::atomic<long long> shown_{kNone};
};

extern C4dMessageHandler c4dmsg;
extern C4dProgressHandler c4dprogress;

/// Installs `c4dmsg` into `vd::msg` and `c4dprogress` into `vd::progress`; answers true.
bool InitMessages();
