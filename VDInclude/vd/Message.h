#pragma once
/// The engine's only ways out: a message channel and a progress channel, each forwarding to a
/// receiver that the host layer installs. Without a receiver both are silent, so the engine runs
/// unchanged outside the host. Neither channel owns its receiver, and neither is thread-safe.

#include <string>

namespace vd {

/// Receiver of engine text. The channel adds no prefix or line end: that is the receiver's job.
class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual void error(std::string const& text) = 0;
    virtual void warning(std::string const& text) = 0;
    /// Part of the receiver interface; the engine itself never sends info text.
    virtual void info(std::string const& text) = 0;
    virtual void debug(std::string const& text) = 0;
    virtual void verbatim(std::string const& text) = 0;
};

/// Receiver of progress reports.
class ProgressHandler {
public:
    virtual ~ProgressHandler() = default;
    virtual void init(std::string const& title) = 0;
    virtual void clear() = 0;
    virtual void spin() = 0;
    virtual void setVal(double fraction) = 0;
    virtual bool getCancel() const = 0;
};

class Message {
public:
    /// Installs h (not owned); null makes the channel silent.
    void setHandler(MessageHandler* h) { handler_ = h; }

    void error(std::string const& text) const {
        if (handler_)
            handler_->error(text);
    }
    void warning(std::string const& text) const {
        if (handler_)
            handler_->warning(text);
    }
    void debug(std::string const& text) const {
        if (handler_)
            handler_->debug(text);
    }
    void verbatim(std::string const& text) const {
        if (handler_)
            handler_->verbatim(text);
    }

private:
    MessageHandler* handler_ = nullptr;
};

class Progress {
public:
    /// Installs h (not owned); null switches progress reporting off.
    void setHandler(ProgressHandler* h) { handler_ = h; }

    void init(std::string const& title) const {
        if (handler_)
            handler_->init(title);
    }
    void clear() const {
        if (handler_)
            handler_->clear();
    }
    /// fraction: share of the work done, 0.0 to 1.0.
    void setVal(double fraction) const {
        if (handler_)
            handler_->setVal(fraction);
    }
    /// False when no receiver is installed.
    bool getCancel() const { return handler_ ? handler_->getCancel() : false; }

private:
    ProgressHandler* handler_ = nullptr;
};

/// The process-wide channels; silent until a receiver is installed.
extern Message msg;
extern Progress progress;

} // namespace vd
