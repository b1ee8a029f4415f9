#pragma once
/// The receivers that carry the engine's messages to the host console and its progress to the
/// host status bar. Both are process-wide, hold no state, and are installed by `InitMessages`.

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
/// cancelling.
class C4dProgressHandler : public vd::ProgressHandler {
public:
    void init(std::string const& title) override;
    void clear() override;
    void spin() override;
    void setVal(double fraction) override;
    bool getCancel() const override;
};

extern C4dMessageHandler c4dmsg;
extern C4dProgressHandler c4dprogress;

/// Installs `c4dmsg` into `vd::msg` and `c4dprogress` into `vd::progress`; answers true.
bool InitMessages();
