#pragma once
// The desktop's Java VM and the desktop device's Java side. On the phone the system owns the VM
// and the activity; here the program starts a VM with the project's classes, makes the player
// activity, and takes what the device's Java classes hand on (a file to open, a text to share).
#include <jni.h>

#include <functional>
#include <string>
#include <vector>

#include "base/main_thread.hpp"

namespace platform::desktop {

struct JvmSettings {
    std::vector<std::string> class_path;  // jars and class folders
    std::vector<std::string> options;     // e.g. "-Xcheck:jni"
};

// Starts the process's VM from libjvm ($JAVA_HOME's, else the JDK's found at build time) or
// gives the one already running: a process has one VM, and it lives until the process ends, so
// the first settings hold. Throws JavaError when no VM can be had.
JavaVM* start_jvm(const JvmSettings& settings);

// The desktop device behind the Java classes of packdeck-desktop.jar: registers their natives
// and makes the player activity (org.packdeck.engine.Player), which becomes the current one.
// What Java hands on reaches these on the main thread, whichever thread Java calls from.
class JvmDevice {
public:
    struct Hands {
        std::string package_name;
        std::function<void(const std::string& path)> open_content;
        std::function<void(const std::string& text, const std::string& title)> share;
    };
    JvmDevice(JavaVM* vm, MainThread& main_thread, Hands hands);
    ~JvmDevice();
    JvmDevice(const JvmDevice&) = delete;
    JvmDevice& operator=(const JvmDevice&) = delete;

    // Called by the natives.
    const std::string& package_name() const { return m_hands.package_name; }
    void open_content(std::string path);
    void share(std::string text, std::string title);

private:
    JavaVM* m_vm;
    MainThread& m_main_thread;
    Hands m_hands;
    jobject m_activity = nullptr;
};

}  // namespace platform::desktop
