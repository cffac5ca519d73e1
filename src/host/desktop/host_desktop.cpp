// The desktop device's own parts of the host: the Java bridge over JNI, the opener program and
// the clipboard.
#include <SDL.h>

#include "host/bundled_product.hpp"
#include "host/host.hpp"
#include "platform/desktop/files/desktop_gallery.hpp"
#include "platform/desktop/files/file_assets.hpp"
#include "platform/desktop/system/desktop_jvm.hpp"
#include "platform/desktop/system/desktop_system.hpp"
#include "platform/desktop/system/spawn.hpp"
#include "platform/hand_off.hpp"
#include "platform/jni/jni_java.hpp"

namespace automation {

// Assets are read on a worker thread; pictures are saved into album folders under the gallery
// root, where scripts read them back.
void Host::start_backends(platform::posix::SystemSettings settings) {
    m_system = std::make_unique<platform::desktop::DesktopSystem>(std::move(settings));
    m_assets = std::make_unique<platform::desktop::FileAssets>(m_queue);
    m_gallery_dir = platform::desktop::gallery_root(m_options.gallery_dir);
    m_gallery = std::make_unique<platform::desktop::DesktopGallery>(m_gallery_dir);
}

// Either bridge hands the file and the share text on to the same desktop.
platform::Java& Host::start_java() {
    if (m_options.java != "jvm") {
        m_java.on_open_content = [this](const std::string& path) { content_opened(path); };
        m_java.on_share = [this](const std::string& text, const std::string& title) { text_shared(text, title); };
        return m_java;
    }
    try {
        const std::string jars = bundled_product().java;
        JavaVM* vm = platform::desktop::start_jvm({{jars + "/packdeck.jar", jars + "/packdeck-desktop.jar"}, {}});
        m_jvm_device = std::make_shared<platform::desktop::JvmDevice>(
            vm, m_queue,
            platform::desktop::JvmDevice::Hands{
                m_application_id, [this](const std::string& path) { content_opened(path); },
                [this](const std::string& text, const std::string& title) { text_shared(text, title); }});
        m_jni = std::make_shared<platform::jni::JniJava>(vm);
    } catch (const platform::JavaError& e) {
        throw StartupError(std::string("--java jvm: ") + e.what());
    }
    return *m_jni;
}

// The desktop's opener is xdg-open, which exits 0 once the application took the file, 3 when
// nothing opens the file's type and another non-zero status when the opening failed. Headless
// and scripted runs open nothing and stand in for a phone that hands the file over.
void Host::content_opened(const std::string& path) {
    m_opened.push_back(path);
    if (!launches_programs() || m_opener_answer) {
        engine::log_info("Content opener: " + path);
        platform::report_hand_off(path, m_opener_answer.value_or(platform::HandOff::HandedOver));
        return;
    }
    if (!m_mailbox) {
        m_mailbox = std::make_shared<Mailbox>();
        m_mailbox->queue = &m_queue;
    }
    std::string error;
    // A scripted run waits for the opener's answer, so what it shows is the same every run.
    m_queue.begin_io();
    const bool started = platform::desktop::spawn_watched({"xdg-open", path}, error,
                                                          [mailbox = m_mailbox, path](int status) {
        mailbox->finish([path, status] {
            if (status == 0) return platform::report_hand_off(path, platform::HandOff::HandedOver);
            engine::log_info("Content opener could not open " + path + ": xdg-open exit status " + std::to_string(status));
            platform::report_hand_off(path, status == 3 ? platform::HandOff::NoApplication : platform::HandOff::Failed);
        });
    });
    if (!started) {
        m_queue.end_io();
        engine::log_info("Content opener cannot open " + path + ": " + error);
        platform::report_hand_off(path, platform::HandOff::NoApplication);
    }
    // Started: the outcome follows when xdg-open exits.
}

// The desktop's chooser copies the text to the clipboard.
Host::TextHandOff Host::hand_text_to_device(const std::string& text, const std::string&) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0) {
        engine::log_info(std::string("Cannot copy to the clipboard: ") + SDL_GetError());
        return TextHandOff::NotCopied;
    }
    return TextHandOff::Copied;
}

}  // namespace automation
