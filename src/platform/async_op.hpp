#pragma once
// Something that finishes elsewhere and that a sequence can wait for (e.g. a packaged-asset
// read). Below the engine, so that platform interfaces can hand one out.
namespace platform {

class AsyncOp {
public:
    virtual ~AsyncOp() = default;
    virtual bool done() const = 0;
};

}  // namespace platform
