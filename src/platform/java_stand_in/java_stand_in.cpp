#include "platform/java_stand_in/java_stand_in.hpp"

#include <map>

namespace platform::java_stand_in {
namespace {

int g_live = 0;

constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kActivity = "android.app.Activity";
constexpr const char* kChooser = "android.content.Intent(chooser)";

struct Ref : JavaRef {
    explicit Ref(std::string cls, bool is_class) : cls(std::move(cls)), is_class(is_class) { ++g_live; }
    ~Ref() override { --g_live; }
    std::string class_name() const override { return cls; }
    std::string cls;
    bool is_class;
    // Intent state.
    std::string action, type;
    std::map<std::string, std::string> extras;
    // Chooser state.
    std::shared_ptr<Ref> target;
    std::string title;
};

std::shared_ptr<Ref> as_ref(const JavaHandle& h, const std::string& what) {
    auto r = std::dynamic_pointer_cast<Ref>(h);
    if (!r) throw JavaError("NullPointerException: " + what);
    return r;
}

std::string text_arg(const std::vector<JavaValue>& args, std::size_t i, const std::string& method) {
    if (i >= args.size() || !std::holds_alternative<std::string>(args[i]))
        throw JavaError("NoSuchMethodError: " + method + " with these arguments");
    return std::get<std::string>(args[i]);
}

std::string join_args(const std::vector<JavaValue>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + describe(args[i]);
    return out;
}

}  // namespace

std::string describe(const JavaValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return "null";
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    const auto& h = std::get<JavaHandle>(v);
    if (!h) return "null";
    auto r = std::dynamic_pointer_cast<Ref>(h);
    if (r && r->cls == kChooser) return "chooser";
    if (r && r->cls == kActivity) return "activity";
    if (r && r->cls == kIntent && !r->is_class) return "intent";
    return h->class_name();
}

int JavaStandIn::live_handles() { return g_live; }

JavaHandle JavaStandIn::find_class(const std::string& name) {
    m_calls.push_back("find_class " + name);
    const bool known = name == kIntent || name == kPlayerClass || name == kContentOpenerClass;
    if (!known || m_missing.count(name)) throw JavaError("ClassNotFoundException: " + name);
    return std::make_shared<Ref>(name, true);
}

JavaHandle JavaStandIn::new_object(const JavaHandle& cls, const std::vector<JavaValue>& args) {
    auto c = as_ref(cls, "new object of a null class");
    m_calls.push_back("new " + c->cls + "(" + join_args(args) + ")");
    if (c->cls != kIntent || !args.empty()) throw JavaError("NoSuchMethodError: constructor of " + c->cls);
    return std::make_shared<Ref>(kIntent, false);
}

JavaValue JavaStandIn::get_static_field(const JavaHandle& cls, const std::string& field) {
    auto c = as_ref(cls, "static field of a null class");
    m_calls.push_back("get_static " + c->cls + "." + field);
    if (c->cls == kIntent && field == "ACTION_SEND") return std::string("android.intent.action.SEND");
    if (c->cls == kIntent && field == "EXTRA_TEXT") return std::string("android.intent.extra.TEXT");
    if (c->cls == kPlayerClass && field == "currentActivity")
        return JavaHandle(std::make_shared<Ref>(kActivity, false));
    throw JavaError("NoSuchFieldError: " + c->cls + "." + field);
}

JavaValue JavaStandIn::call(const JavaHandle& object, const std::string& method,
                            const std::vector<JavaValue>& args) {
    auto o = as_ref(object, method + " on a null object");
    m_calls.push_back("call " + describe(object) + "." + method + "(" + join_args(args) + ")");
    if (o->cls == kIntent && !o->is_class) {
        if (method == "setAction") o->action = text_arg(args, 0, method);
        else if (method == "setType") o->type = text_arg(args, 0, method);
        else if (method == "putExtra") o->extras[text_arg(args, 0, method)] = text_arg(args, 1, method);
        else throw JavaError("NoSuchMethodError: Intent." + method);
        return object;
    }
    if (o->cls == kActivity && method == "startActivity") {
        if (args.size() != 1 || !std::holds_alternative<JavaHandle>(args[0]))
            throw JavaError("NoSuchMethodError: startActivity with these arguments");
        auto chooser = as_ref(std::get<JavaHandle>(args[0]), "startActivity with a null intent");
        if (chooser->cls != kChooser || !chooser->target) throw JavaError("ActivityNotFoundException");
        const auto& intent = *chooser->target;
        auto text = intent.extras.find("android.intent.extra.TEXT");
        if (intent.action != "android.intent.action.SEND" || text == intent.extras.end())
            throw JavaError("ActivityNotFoundException: no activity handles this intent");
        if (on_share) on_share(text->second, chooser->title);
        return {};
    }
    throw JavaError("NoSuchMethodError: " + o->cls + "." + method);
}

JavaValue JavaStandIn::call_static(const JavaHandle& cls, const std::string& method,
                                   const std::vector<JavaValue>& args) {
    auto c = as_ref(cls, "static call on a null class");
    m_calls.push_back("call_static " + c->cls + "." + method + "(" + join_args(args) + ")");
    if (c->cls == kIntent && method == "createChooser") {
        if (args.size() != 2 || !std::holds_alternative<JavaHandle>(args[0]))
            throw JavaError("NoSuchMethodError: createChooser with these arguments");
        auto chooser = std::make_shared<Ref>(kChooser, false);
        chooser->target = as_ref(std::get<JavaHandle>(args[0]), "createChooser with a null intent");
        chooser->title = text_arg(args, 1, method);
        return JavaHandle(chooser);
    }
    if (c->cls == kContentOpenerClass && method == "OpenContent") {
        if (args.size() != 2 || !std::holds_alternative<JavaHandle>(args[0]))
            throw JavaError("NoSuchMethodError: OpenContent with these arguments");
        auto activity = std::dynamic_pointer_cast<Ref>(std::get<JavaHandle>(args[0]));
        if (!activity || activity->cls != kActivity) throw JavaError("NullPointerException: OpenContent without a context");
        const std::string path = text_arg(args, 1, method);
        if (on_open_content) on_open_content(path);
        return {};
    }
    throw JavaError("NoSuchMethodError: " + c->cls + "." + method);
}

}  // namespace platform::java_stand_in
