#include "install/delivery.hpp"

#include "engine/log.hpp"
#include "engine/path.hpp"
#include "engine/runtime.hpp"
#include "platform/assets.hpp"
#include "platform/system.hpp"

namespace install {

engine::Sequence deliver(std::string file_name, std::function<void(const std::string&)> open,
                         std::function<void()> failed) {
    auto& rt = engine::runtime();
    const std::string location = engine::path_join(rt.system().assets_location(), file_name);
    const std::string target = engine::path_join(rt.system().persistent_data_dir(), file_name);
    auto request = rt.assets().copy_to_file(location, target);
    co_await engine::completion(*request);
    if (request->failed()) {
        // A package that cannot be read is an information line; a copy that cannot be
        // written is an input/output error.
        if (request->write_failed()) engine::log_error(request->error());
        else engine::log_info(request->error());
        if (failed) failed();
        co_return;
    }
    open(target);
}

}  // namespace install
