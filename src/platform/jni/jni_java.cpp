// The bridge over JNI. One file past 400 lines on purpose: every call below runs inside the local
// frame, exception and reference helpers at its top, which nothing else may use.
#include "platform/jni/jni_java.hpp"

#include <atomic>
#include <memory>

namespace platform::jni {
namespace {

std::atomic<int> g_live{0};
constexpr jint kStatic = 0x0008;  // java.lang.reflect.Modifier.STATIC

// A thread that the bridge attached is detached again when it ends.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

JNIEnv* env_of(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED || vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        throw JavaError("this thread cannot be attached to the Java VM");
    t_attachment.vm = vm;
    return env;
}

// One local frame: every local reference made inside it goes when it goes.
class Frame {
public:
    Frame(JNIEnv* env, jint capacity) : m_env(env) {
        if (env->PushLocalFrame(capacity) != 0) {
            env->ExceptionClear();
            throw JavaError("java.lang.OutOfMemoryError: no room for local references");
        }
    }
    ~Frame() { m_env->PopLocalFrame(nullptr); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    JNIEnv* m_env;
};

std::string text_of(JNIEnv* env, jstring s) {
    const jsize n = env->GetStringLength(s);
    std::u16string u(std::size_t(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
    return utf8_from_utf16(u);
}

jstring java_string(JNIEnv* env, const std::string& s) {
    const std::u16string u = utf16_from_utf8(s);
    return env->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size()));
}

// A pending Java exception becomes a JavaError with its text ("java.lang.X: message"), cleared.
void rethrow(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "a Java exception";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID to_string = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
    if (to_string) {
        auto s = static_cast<jstring>(env->CallObjectMethod(thrown, to_string));
        if (!env->ExceptionCheck() && s) text = text_of(env, s);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
    throw JavaError(text);
}

class Ref : public JavaRef {
public:
    Ref(JavaVM* vm, jobject global, std::string cls, bool is_class)
        : m_vm(vm), m_object(global), m_class(std::move(cls)), m_is_class(is_class) {
        ++g_live;
    }
    ~Ref() override {
        try {
            env_of(m_vm)->DeleteGlobalRef(m_object);
        } catch (const JavaError&) {
            // A thread the VM refuses cannot release; the reference stays with the VM.
        }
        --g_live;
    }
    std::string class_name() const override { return m_class; }
    jobject object() const { return m_object; }
    bool is_class() const { return m_is_class; }

private:
    JavaVM* m_vm;
    jobject m_object;
    std::string m_class;
    bool m_is_class;
};

const Ref* ref_of(const JavaHandle& h) { return dynamic_cast<const Ref*>(h.get()); }

const Ref& class_ref(const JavaHandle& h, const std::string& what) {
    const Ref* r = ref_of(h);
    if (!r || !r->is_class()) throw JavaError("java.lang.NullPointerException: " + what + " of no class");
    return *r;
}

jclass global_class(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    rethrow(env);
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

jclass primitive_class(JNIEnv* env, const char* box) {
    jclass boxed = env->FindClass(box);
    rethrow(env);
    jfieldID type = env->GetStaticFieldID(boxed, "TYPE", "Ljava/lang/Class;");
    rethrow(env);
    jobject local = env->GetStaticObjectField(boxed, type);
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    env->DeleteLocalRef(boxed);
    return global;
}

jmethodID method_id(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetMethodID(cls, name, signature);
    rethrow(env);
    return id;
}

std::string describe_args(const std::vector<JavaValue>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        const JavaValue& a = args[i];
        if (std::holds_alternative<std::monostate>(a)) out += "null";
        else if (std::holds_alternative<bool>(a)) out += "boolean";
        else if (std::holds_alternative<int>(a)) out += "int";
        else if (std::holds_alternative<double>(a)) out += "double";
        else if (std::holds_alternative<std::string>(a)) out += "java.lang.String";
        else if (const JavaHandle& h = std::get<JavaHandle>(a); h) out += h->class_name();
        else out += "null";
    }
    return out;
}

}  // namespace

JniJava::JniJava(JavaVM* vm) : m_vm(vm) {
    JNIEnv* e = env();
    Frame frame(e, 16);
    m_class = global_class(e, "java/lang/Class");
    m_string = global_class(e, "java/lang/String");
    m_method = global_class(e, "java/lang/reflect/Method");
    m_constructor = global_class(e, "java/lang/reflect/Constructor");
    m_field = global_class(e, "java/lang/reflect/Field");
    m_boolean = primitive_class(e, "java/lang/Boolean");
    m_int = primitive_class(e, "java/lang/Integer");
    m_double = primitive_class(e, "java/lang/Double");
    m_void = primitive_class(e, "java/lang/Void");
    m_get_methods = method_id(e, m_class, "getMethods", "()[Ljava/lang/reflect/Method;");
    m_get_constructors = method_id(e, m_class, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
    m_get_field = method_id(e, m_class, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    m_class_name = method_id(e, m_class, "getName", "()Ljava/lang/String;");
    m_is_primitive = method_id(e, m_class, "isPrimitive", "()Z");
    m_get_name = method_id(e, m_method, "getName", "()Ljava/lang/String;");
    m_param_types = method_id(e, m_method, "getParameterTypes", "()[Ljava/lang/Class;");
    m_return_type = method_id(e, m_method, "getReturnType", "()Ljava/lang/Class;");
    m_modifiers = method_id(e, m_method, "getModifiers", "()I");
    m_ctor_param_types = method_id(e, m_constructor, "getParameterTypes", "()[Ljava/lang/Class;");
    m_field_type = method_id(e, m_field, "getType", "()Ljava/lang/Class;");
    m_field_modifiers = method_id(e, m_field, "getModifiers", "()I");
}

JniJava::~JniJava() {
    m_classes.clear();
    try {
        JNIEnv* e = env();
        for (jclass c : {m_class, m_string, m_method, m_constructor, m_field, m_boolean, m_int, m_double, m_void})
            if (c) e->DeleteGlobalRef(c);
    } catch (const JavaError&) {
    }
}

int JniJava::live_handles() { return g_live; }

JNIEnv* JniJava::env() { return env_of(m_vm); }

JavaHandle JniJava::wrap(JNIEnv* e, jobject local) {
    jclass cls = e->GetObjectClass(local);
    auto name = static_cast<jstring>(e->CallObjectMethod(cls, m_class_name));
    rethrow(e);
    const std::string class_name = text_of(e, name);
    e->DeleteLocalRef(name);
    e->DeleteLocalRef(cls);
    return std::make_shared<Ref>(m_vm, e->NewGlobalRef(local), class_name, false);
}

JavaHandle JniJava::find_class(const std::string& name) {
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_classes.find(name); it != m_classes.end()) return it->second;
    }
    JNIEnv* e = env();
    Frame frame(e, 4);
    std::string path = name;
    for (char& c : path)
        if (c == '.') c = '/';
    jclass local = e->FindClass(path.c_str());
    rethrow(e);
    auto handle = std::make_shared<Ref>(m_vm, e->NewGlobalRef(local), name, true);
    std::lock_guard lock(m_mutex);
    return m_classes.emplace(name, handle).first->second;
}

JniJava::Kind JniJava::kind_of(JNIEnv* e, jclass type) {
    if (e->IsSameObject(type, m_void)) return Kind::Void;
    if (e->IsSameObject(type, m_boolean)) return Kind::Boolean;
    if (e->IsSameObject(type, m_int)) return Kind::Int;
    if (e->IsSameObject(type, m_double)) return Kind::Double;
    if (e->IsSameObject(type, m_string)) return Kind::String;
    const bool primitive = e->CallBooleanMethod(type, m_is_primitive);
    rethrow(e);
    return primitive ? Kind::Other : Kind::Object;
}

// How well a public method or constructor takes these arguments: -1 not at all, else higher for
// more arguments of exactly the parameter's type (Java's choice of the most specific overload).
int JniJava::match(JNIEnv* e, jobject m, const std::string& name, const std::vector<JavaValue>& args,
                   bool is_static, bool constructor) {
    if (!constructor) {
        auto n = static_cast<jstring>(e->CallObjectMethod(m, m_get_name));
        rethrow(e);
        const jint modifiers = e->CallIntMethod(m, m_modifiers);
        rethrow(e);
        if (((modifiers & kStatic) != 0) != is_static || text_of(e, n) != name) return -1;
    }
    auto params = static_cast<jobjectArray>(e->CallObjectMethod(m, constructor ? m_ctor_param_types : m_param_types));
    rethrow(e);
    if (std::size_t(e->GetArrayLength(params)) != args.size()) return -1;
    int score = 0;
    for (std::size_t a = 0; a < args.size(); ++a) {
        auto p = static_cast<jclass>(e->GetObjectArrayElement(params, jsize(a)));
        const JavaValue& v = args[a];
        int s = -1;
        if (std::holds_alternative<bool>(v)) s = e->IsSameObject(p, m_boolean) ? 2 : -1;
        else if (std::holds_alternative<int>(v)) s = e->IsSameObject(p, m_int) ? 2 : -1;
        else if (std::holds_alternative<double>(v)) s = e->IsSameObject(p, m_double) ? 2 : -1;
        else if (std::holds_alternative<std::string>(v))
            s = e->IsSameObject(p, m_string) ? 2 : e->IsAssignableFrom(m_string, p) ? 1 : -1;
        else if (const Ref* r = std::holds_alternative<JavaHandle>(v) ? ref_of(std::get<JavaHandle>(v)) : nullptr) {
            jclass actual = e->GetObjectClass(r->object());
            s = e->IsSameObject(actual, p) ? 2 : e->IsInstanceOf(r->object(), p) ? 1 : -1;
            e->DeleteLocalRef(actual);
        } else {
            const bool primitive = e->CallBooleanMethod(p, m_is_primitive);
            rethrow(e);
            s = primitive ? -1 : 0;  // null goes to any reference
        }
        e->DeleteLocalRef(p);
        if (s < 0) return -1;
        score += s;
    }
    return score;
}

const JniJava::Member& JniJava::resolve_method(JNIEnv* e, jclass cls, const std::string& class_name,
                                               const std::string& name, const std::vector<JavaValue>& args,
                                               bool is_static, bool constructor) {
    const std::string key = class_name + "|" + name + "|" + (is_static ? "static" : "") + "|" + describe_args(args);
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_members.find(key); it != m_members.end()) return it->second;
    }
    Frame frame(e, 8);
    auto list = static_cast<jobjectArray>(e->CallObjectMethod(cls, constructor ? m_get_constructors : m_get_methods));
    rethrow(e);
    jsize chosen_index = -1;
    int best = -1;
    const jsize count = e->GetArrayLength(list);
    for (jsize i = 0; i < count; ++i) {
        Frame candidate(e, 16);
        const int score = match(e, e->GetObjectArrayElement(list, i), name, args, is_static, constructor);
        if (score > best) {
            best = score;
            chosen_index = i;
        }
    }
    if (chosen_index < 0)
        throw JavaError("java.lang.NoSuchMethodError: " + class_name + "." + (constructor ? "<init>" : name) + "(" +
                        describe_args(args) + ")");
    jobject chosen = e->GetObjectArrayElement(list, chosen_index);
    Member member;
    member.method = e->FromReflectedMethod(chosen);
    if (constructor) {
        member.kind = Kind::Object;
    } else {
        auto type = static_cast<jclass>(e->CallObjectMethod(chosen, m_return_type));
        rethrow(e);
        member.kind = kind_of(e, type);
    }
    std::lock_guard lock(m_mutex);
    return m_members.emplace(key, member).first->second;
}

const JniJava::Member& JniJava::resolve_field(JNIEnv* e, jclass cls, const std::string& class_name,
                                              const std::string& name) {
    const std::string key = class_name + "|" + name + "|field";
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_members.find(key); it != m_members.end()) return it->second;
    }
    Frame frame(e, 8);
    jobject field = e->CallObjectMethod(cls, m_get_field, java_string(e, name));
    rethrow(e);
    const bool is_static = (e->CallIntMethod(field, m_field_modifiers) & kStatic) != 0;
    rethrow(e);
    if (!is_static) throw JavaError("java.lang.NoSuchFieldError: " + class_name + "." + name + " is not static");
    auto type = static_cast<jclass>(e->CallObjectMethod(field, m_field_type));
    rethrow(e);
    Member member;
    member.field = e->FromReflectedField(field);
    member.kind = kind_of(e, type);
    std::lock_guard lock(m_mutex);
    return m_members.emplace(key, member).first->second;
}

JavaValue JniJava::result(JNIEnv* e, Kind kind, const jvalue& v) {
    switch (kind) {
    case Kind::Void: return {};
    case Kind::Boolean: return v.z == JNI_TRUE;
    case Kind::Int: return int(v.i);
    case Kind::Double: return v.d;
    case Kind::String:
        if (!v.l) return {};
        return text_of(e, static_cast<jstring>(v.l));
    case Kind::Object:
        if (!v.l) return {};
        return wrap(e, v.l);
    case Kind::Other: break;
    }
    throw JavaError("a Java value of a type the bridge does not carry");
}

namespace {
std::vector<jvalue> java_args(JNIEnv* e, const std::vector<JavaValue>& args) {
    std::vector<jvalue> out(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        jvalue& v = out[i];
        v.l = nullptr;
        if (auto* b = std::get_if<bool>(&a)) v.z = *b ? JNI_TRUE : JNI_FALSE;
        else if (auto* n = std::get_if<int>(&a)) v.i = *n;
        else if (auto* d = std::get_if<double>(&a)) v.d = *d;
        else if (auto* s = std::get_if<std::string>(&a)) v.l = java_string(e, *s);
        else if (auto* h = std::get_if<JavaHandle>(&a); h && ref_of(*h)) v.l = ref_of(*h)->object();
    }
    return out;
}
}  // namespace

JavaValue JniJava::invoke(JNIEnv* e, jobject target, jclass cls, const std::string& class_name,
                          const std::string& method, const std::vector<JavaValue>& args, bool is_static) {
    const Member& m = resolve_method(e, cls, class_name, method, args, is_static, false);
    const std::vector<jvalue> a = java_args(e, args);
    jvalue v{};
    switch (m.kind) {
    case Kind::Void:
        if (is_static) e->CallStaticVoidMethodA(cls, m.method, a.data());
        else e->CallVoidMethodA(target, m.method, a.data());
        break;
    case Kind::Boolean:
        v.z = is_static ? e->CallStaticBooleanMethodA(cls, m.method, a.data()) : e->CallBooleanMethodA(target, m.method, a.data());
        break;
    case Kind::Int:
        v.i = is_static ? e->CallStaticIntMethodA(cls, m.method, a.data()) : e->CallIntMethodA(target, m.method, a.data());
        break;
    case Kind::Double:
        v.d = is_static ? e->CallStaticDoubleMethodA(cls, m.method, a.data()) : e->CallDoubleMethodA(target, m.method, a.data());
        break;
    case Kind::String:
    case Kind::Object:
        v.l = is_static ? e->CallStaticObjectMethodA(cls, m.method, a.data()) : e->CallObjectMethodA(target, m.method, a.data());
        break;
    case Kind::Other:
        throw JavaError("java.lang.NoSuchMethodError: " + class_name + "." + method + " gives a type the bridge does not carry");
    }
    rethrow(e);
    return result(e, m.kind, v);
}

JavaHandle JniJava::new_object(const JavaHandle& cls, const std::vector<JavaValue>& args) {
    const Ref& c = class_ref(cls, "new object");
    JNIEnv* e = env();
    Frame frame(e, jint(8 + args.size()));
    const Member& m = resolve_method(e, static_cast<jclass>(c.object()), c.class_name(), "<init>", args, false, true);
    const std::vector<jvalue> a = java_args(e, args);
    jobject made = e->NewObjectA(static_cast<jclass>(c.object()), m.method, a.data());
    rethrow(e);
    return wrap(e, made);
}

JavaValue JniJava::get_static_field(const JavaHandle& cls, const std::string& field) {
    const Ref& c = class_ref(cls, "static field " + field);
    JNIEnv* e = env();
    Frame frame(e, 8);
    auto jc = static_cast<jclass>(c.object());
    const Member& m = resolve_field(e, jc, c.class_name(), field);
    jvalue v{};
    switch (m.kind) {
    case Kind::Void:
    case Kind::Other: throw JavaError("java.lang.NoSuchFieldError: " + c.class_name() + "." + field + " is of a type the bridge does not carry");
    case Kind::Boolean: v.z = e->GetStaticBooleanField(jc, m.field); break;
    case Kind::Int: v.i = e->GetStaticIntField(jc, m.field); break;
    case Kind::Double: v.d = e->GetStaticDoubleField(jc, m.field); break;
    case Kind::String:
    case Kind::Object: v.l = e->GetStaticObjectField(jc, m.field); break;
    }
    rethrow(e);
    return result(e, m.kind, v);
}

JavaValue JniJava::call(const JavaHandle& object, const std::string& method, const std::vector<JavaValue>& args) {
    const Ref* o = ref_of(object);
    if (!o) throw JavaError("java.lang.NullPointerException: " + method + " on a null object");
    JNIEnv* e = env();
    Frame frame(e, jint(8 + args.size()));
    jclass cls = e->GetObjectClass(o->object());
    return invoke(e, o->object(), cls, o->class_name(), method, args, false);
}

JavaValue JniJava::call_static(const JavaHandle& cls, const std::string& method, const std::vector<JavaValue>& args) {
    const Ref& c = class_ref(cls, "static call " + method);
    JNIEnv* e = env();
    Frame frame(e, jint(8 + args.size()));
    return invoke(e, nullptr, static_cast<jclass>(c.object()), c.class_name(), method, args, true);
}

}  // namespace platform::jni
