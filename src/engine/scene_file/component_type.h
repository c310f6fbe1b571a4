// Makes a component known to scene files, templates and cloning. In its class, both optional:
//
//     QV_RECORD(goldText, _rows)      the fields that a file may set and a clone copies
//     QV_ACTIONS(OnBack, OnHome)      the methods that a file's buttons may name
//
// and in its .cpp, inside namespace qv:  QV_COMPONENT(ShopController);
// Beyond what any record holds, a field may be a Sprite, Texture or Font (a key in the file) or a Widget or Ref (a
// path).
#pragma once

#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/record.h"
#include "engine/ui/widget.h"

#define QV_COMPONENT(Type) QV_COMPONENT_AS(Type, #Type)
// With another name in files, and optionally the field that a bare value sets and a function that presets the rest.
#define QV_COMPONENT_AS(Type, ...) \
    [[maybe_unused]] static const bool QV_JOIN(kRegistered, __LINE__) = ::qv::ComponentType::Register<Type>(__VA_ARGS__)

#define QV_ACTIONS(...)                                              \
    ::qv::Action FindAction(std::string_view actionName) {           \
        QV_RESCAN(QV_RESCAN(QV_RESCAN(QV_EACH_ACTION(__VA_ARGS__)))) \
        return {};                                                   \
    }

#define QV_JOIN(a, b) QV_JOIN_EXPANDED(a, b)
#define QV_JOIN_EXPANDED(a, b) a##b
#define QV_NO_ARGUMENTS ()
#define QV_RESCAN(...) QV_ONCE(QV_ONCE(QV_ONCE(QV_ONCE(QV_ONCE(QV_ONCE(QV_ONCE(QV_ONCE(__VA_ARGS__))))))))
#define QV_ONCE(...) __VA_ARGS__
#define QV_EACH_ACTION_AGAIN() QV_EACH_ACTION
#define QV_EACH_ACTION(method, ...)                         \
    if (actionName == #method) return [this] { method(); }; \
    __VA_OPT__(QV_EACH_ACTION_AGAIN QV_NO_ARGUMENTS(__VA_ARGS__))

namespace qv {

namespace detail {

// These serve the file being loaded, and the subtree being cloned.
Node& ResolveNode(const Json& path);
[[noreturn]] void ThrowMissingComponent(const Json& path);
Lifetime* CloneOf(Lifetime* original);

// Points the references inside a copied field at the copies of their targets.
struct Remapper {
    template <class T>
    static void Remap(Ref<T>& ref) {
        ref = static_cast<T*>(CloneOf(ref.Get()));
    }
    static void Remap(Widget& widget) { widget = static_cast<Node*>(CloneOf(widget.Get())); }
    template <class T>
    static void Remap(T& value) {
        if constexpr (Record<T>) {
            value.VisitFields([](std::string_view, auto&... fields) { (Remap(fields), ...); });
        } else if constexpr (requires { Remap(*value.data()); } && !std::is_same_v<T, std::string>) {
            for (auto& item : value) Remap(item);
        }
    }
};

// The visitor that gathers a component's fields for copying.
struct FieldCopiers {
    struct Field {
        void* address;
        void (*copy)(const void* from, void* to);
    };
    std::vector<Field> fields;

    template <class T>
    static void Copy(const void* from, void* to) {
        Remapper::Remap(*static_cast<T*>(to) = *static_cast<const T*>(from));
    }
    template <class... Fields>
    void operator()(std::string_view, Fields&... values) {
        (fields.push_back({static_cast<void*>(&values), &Copy<Fields>}), ...);
    }
};

}  // namespace detail

template <class T>
struct JsonCodec<Ref<T>> {
    static void Read(const Json& json, Ref<T>& ref, Strictness) {
        ref = Widget(detail::ResolveNode(json));
        if (!ref) detail::ThrowMissingComponent(json);
    }
    static Json Write(const Ref<T>&) { return nullptr; }
};
QV_DECLARE_JSON_CODEC(Widget);

struct ComponentType {
    std::string_view name;
    std::string_view mainField;
    void (*preset)(Component&) = nullptr;
    const std::type_info* type = nullptr;
    Component* (*create)() = nullptr;
    void (*listFields)(Component&, RecordFields&) = nullptr;
    void (*listCopiers)(Component&, detail::FieldCopiers&) = nullptr;
    Action (*findAction)(Component&, std::string_view) = nullptr;

    // Null when it is not registered.
    static const ComponentType* Named(std::string_view name);
    static const ComponentType* Of(const Component& component);
    // Empty when the component offers no such action.
    static Action ActionOf(Component& component, std::string_view name);

    template <class T>
    static bool Register(std::string_view name, std::string_view mainField = {}, void (*preset)(Component&) = nullptr) {
        ComponentType entry{name, mainField, preset, &typeid(T), []() -> Component* { return new T; }};
        if constexpr (Record<T>) {
            entry.listFields = [](Component& self, RecordFields& out) { static_cast<T&>(self).VisitFields(out); };
            entry.listCopiers = [](Component& self, detail::FieldCopiers& out) {
                static_cast<T&>(self).VisitFields(out);
            };
        }
        if constexpr (requires(T& self) { self.FindAction(name); }) {
            entry.findAction = [](Component& self, std::string_view action) {
                return static_cast<T&>(self).FindAction(action);
            };
        }
        return Add(entry);
    }

private:
    static bool Add(const ComponentType& entry);
};

}  // namespace qv
