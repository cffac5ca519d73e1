#pragma once
// Component registry: maps a type name to a factory, its scene fields and its operations.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {

// A field or argument value after the scene loader resolved it.
using Value = std::variant<std::monostate, Node*, long long, double, std::string, bool>;

enum class ValueKind { None, Node, Image, Text, RawImage, Button, Int, Float, String, Bool };
const char* to_string(ValueKind k);

struct FieldInfo {
    std::string name;
    ValueKind kind;
    bool optional;
    std::function<void(Component&, const Value&)> set;
};

struct OperationInfo {
    std::string name;
    ValueKind argument;  // None, Node, Int, Float or String
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Fields older designs set that the type no longer reads: name -> why. A scene may still set
    // one; it loads, with a note that the field is outdated.
    std::map<std::string, std::string> retired;
    const FieldInfo* field(const std::string& n) const;
    const OperationInfo* operation(const std::string& n) const;
};

class Registry {
public:
    static Registry& instance();
    bool add(TypeInfo info);
    const TypeInfo* find(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, TypeInfo> m_types;
};

namespace detail {
template <class M>
constexpr ValueKind kind_of() {
    if constexpr (std::is_same_v<M, Ref<Node>>) return ValueKind::Node;
    else if constexpr (std::is_same_v<M, Ref<Image>>) return ValueKind::Image;
    else if constexpr (std::is_same_v<M, Ref<Text>>) return ValueKind::Text;
    else if constexpr (std::is_same_v<M, Ref<RawImage>>) return ValueKind::RawImage;
    else if constexpr (std::is_same_v<M, Ref<Button>>) return ValueKind::Button;
    else if constexpr (std::is_same_v<M, int>) return ValueKind::Int;
    else if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>) return ValueKind::Float;
    else if constexpr (std::is_same_v<M, std::string>) return ValueKind::String;
    else if constexpr (std::is_same_v<M, bool>) return ValueKind::Bool;
    else static_assert(sizeof(M) == 0, "unsupported field or argument type");
}

template <class M>
M convert(const Value& v) {
    constexpr ValueKind k = kind_of<M>();
    if constexpr (k == ValueKind::Node || k == ValueKind::Image || k == ValueKind::Text ||
                  k == ValueKind::RawImage || k == ValueKind::Button) {
        const auto* n = std::get_if<Node*>(&v);
        return M(n ? *n : nullptr);
    } else if constexpr (k == ValueKind::Int) {
        if (const auto* d = std::get_if<double>(&v)) return static_cast<int>(*d);
        return static_cast<int>(std::get<long long>(v));
    } else if constexpr (k == ValueKind::Float) {
        if (const auto* i = std::get_if<long long>(&v)) return static_cast<M>(*i);
        return static_cast<M>(std::get<double>(v));
    } else {
        return std::get<M>(v);
    }
}
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class M>
    TypeBuilder& field(const std::string& name, M T::*member) {
        add_field(name, member, false);
        return *this;
    }
    // A slot the screen design may leave empty.
    template <class M>
    TypeBuilder& optional(const std::string& name, M T::*member) {
        add_field(name, member, true);
        return *this;
    }
    // A field older designs set and the type no longer reads: accepted and ignored, with a note.
    TypeBuilder& retired(const std::string& name, const std::string& why) {
        m_info.retired[name] = why;
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)()) {
        m_info.operations.push_back(
            {name, ValueKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& op(const std::string& name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        m_info.operations.push_back({name, detail::kind_of<Arg>(), [fn](Component& c, const Value& v) {
                                         (static_cast<T&>(c).*fn)(detail::convert<Arg>(v));
                                     }});
        return *this;
    }

private:
    template <class M>
    void add_field(const std::string& name, M T::*member, bool optional) {
        m_info.fields.push_back({name, detail::kind_of<M>(), optional,
                                 [member](Component& c, const Value& v) {
                                     static_cast<T&>(c).*member = detail::convert<M>(v);
                                 }});
    }
    TypeInfo& m_info;
};

template <class T>
bool register_component(const char* name) {
    TypeInfo info;
    info.name = name;
    info.make = [name]() -> std::unique_ptr<Component> {
        auto c = std::make_unique<T>();
        c->set_type_name(name);
        return c;
    };
    TypeBuilder<T> builder(info);
    T::describe(builder);
    return Registry::instance().add(std::move(info));
}

}  // namespace engine

// In the component's .cpp: the class has `static void describe(engine::TypeBuilder<Type>&)`.
#define ENGINE_COMPONENT(Type) \
    [[maybe_unused]] static const bool Type##_registered = ::engine::register_component<Type>(#Type)
