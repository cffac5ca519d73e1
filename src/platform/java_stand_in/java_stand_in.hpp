#pragma once
// The few Android classes the app uses, emulated: the share intent and its chooser, the
// player's current activity, and the content opener. Every bridge call is recorded.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/java.hpp"

namespace platform::java_stand_in {

class JavaStandIn : public Java {
public:
    // What the emulated activity does with a started chooser, and the content opener with a path.
    std::function<void(const std::string& text, const std::string& title)> on_share;
    std::function<void(const std::string& path)> on_open_content;

    JavaHandle find_class(const std::string& name) override;
    JavaHandle new_object(const JavaHandle& cls, const std::vector<JavaValue>& args) override;
    JavaValue get_static_field(const JavaHandle& cls, const std::string& field) override;
    JavaValue call(const JavaHandle& object, const std::string& method,
                   const std::vector<JavaValue>& args) override;
    JavaValue call_static(const JavaHandle& cls, const std::string& method,
                          const std::vector<JavaValue>& args) override;

    // "find_class android.content.Intent", "call startActivity(chooser)", ...
    const std::vector<std::string>& calls() const { return m_calls; }
    void clear_calls() { m_calls.clear(); }
    // Makes find_class fail for that name, as a missing class would.
    void make_missing(const std::string& class_name) { m_missing.insert(class_name); }
    // Handles alive now (made and not yet released), to check that temporaries are released.
    static int live_handles();

private:
    std::vector<std::string> m_calls;
    std::set<std::string> m_missing;
};

std::string describe(const JavaValue& v);

}  // namespace platform::java_stand_in
