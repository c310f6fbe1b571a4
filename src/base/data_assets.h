// Definitions: records read once from assets/data/<key>.json, immutable and alive for the run. Any thread may load
// them: a definition is read by one thread while the others that ask for it wait, so none meets it half read.
//
// A field of type `const T*` is a reference: in the file, the key of another definition, or the definition itself
// written in place. A definition that declares `static constexpr bool kNamedByKey = true;` has its `name` field default
// to the last part of its key. Files are read strictly; a fault is logged with the file and field, and gives null.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/record.h"

namespace qv {

class DataAssets {
public:
    // Null when there is no such file.
    template <class T>
    static const T* Load(std::string_view key) {
        return static_cast<const T*>(LoadErased(key, typeid(T), &Read<T>));
    }

    // Everything in the folder and below it, in the order of the keys.
    template <class T>
    static std::vector<const T*> LoadAll(std::string_view folder) {
        std::vector<const T*> all;
        for (const std::string& key : KeysIn(folder)) {
            if (const T* definition = Load<T>(key)) all.push_back(definition);
        }
        return all;
    }

    static bool Exists(std::string_view key);
    static std::vector<std::string> KeysIn(std::string_view folder);

    // Keeps a definition made in code for the run.
    template <class T>
    static const T* Keep(T definition) {
        return static_cast<const T*>(KeepErased(std::make_shared<T>(std::move(definition))));
    }

    // For tests: puts a definition under a key, in place of any file.
    template <class T>
    static const T* Provide(std::string_view key, T definition) {
        const T* kept = Keep(std::move(definition));
        ProvideErased(key, typeid(T), kept);
        return kept;
    }
    // For tests: from now on only provided definitions exist.
    static void HideFiles();

private:
    using Reader = std::shared_ptr<void> (*)(const Json& json, std::string_view name);

    template <class T>
    static std::shared_ptr<void> Read(const Json& json, std::string_view name) {
        auto definition = std::make_shared<T>();
        if constexpr (requires { T::kNamedByKey; }) definition->name = name;
        JsonCodec<T>::Read(json, *definition, Strictness::Strict);
        return definition;
    }

    static const void* LoadErased(std::string_view key, const std::type_info& type, Reader read);
    static const void* KeepErased(std::shared_ptr<void> definition);
    static void ProvideErased(std::string_view key, const std::type_info& type, const void* definition);
};

template <class T>
struct JsonCodec<const T*> {
    static void Read(const Json& json, const T*& definition, Strictness strictness) {
        if (json.IsString()) {
            definition = DataAssets::Load<T>(json.AsString());
            if (!definition) throw JsonError("broken reference '" + json.AsString() + "'");
            return;
        }
        T inPlace{};
        JsonCodec<T>::Read(json, inPlace, strictness);
        definition = DataAssets::Keep(std::move(inPlace));
    }
    static Json Write(const T* definition) { return definition ? ToJson(*definition) : Json(nullptr); }
};

}  // namespace qv
