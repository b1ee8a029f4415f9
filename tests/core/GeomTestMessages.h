#pragma once
// Records what the engine sends through the message channel while a test runs.

#include <string>
#include <vector>

#include "vd/Message.h"

namespace vdtest {

class MessageRecorder : public vd::MessageHandler {
public:
    MessageRecorder() { vd::msg.setHandler(this); }
    ~MessageRecorder() override { vd::msg.setHandler(nullptr); }
    MessageRecorder(MessageRecorder const&) = delete;
    MessageRecorder& operator=(MessageRecorder const&) = delete;

    std::vector<std::string> errors, debugs;

    void error(std::string const& t) override { errors.push_back(t); }
    void warning(std::string const&) override {}
    void info(std::string const&) override {}
    void debug(std::string const& t) override { debugs.push_back(t); }
    void verbatim(std::string const&) override {}
};

} // namespace vdtest
