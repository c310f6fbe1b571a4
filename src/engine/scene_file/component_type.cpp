/*
 * Keeps the table of component types that scene files and cloning consult. QV_COMPONENT lines fill
 * it during static initialisation; afterwards a file's key finds its entry by name, while a live
 * component finds its entry by its dynamic type.
 */
#include "engine/scene_file/component_type.h"

#include <map>
#include <typeindex>
#include <unordered_map>

#include "base/collections.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

struct Registry {
    // The keys view the names given to Register, so those must outlive the table, as string
    // literals do.
    std::map<std::string_view, ComponentType> byName;
    std::unordered_map<std::type_index, ComponentType> byType;
};

Registry& TheRegistry() {
    // Created on first use, since registrations in other .cpp files may run before this one's
    // statics, and not destroyed at exit.
    static Registry& registry = *new Registry;
    return registry;
}

void PresetSliced(Component& image) { static_cast<Image&>(image).SetType(ImageType::Sliced); }

void PresetIcon(Component& image) {
    static_cast<Image&>(image).SetType(ImageType::Simple);
    static_cast<Image&>(image).SetPreserveAspect(true);
}

}  // namespace

bool ComponentType::Add(const ComponentType& entry) {
    if (!TheRegistry().byName.emplace(entry.name, entry).second) {
        throw std::logic_error(fmt::format("two components are registered as '{}'", entry.name));
    }
    // A type's first entry stays when a second name arrives: "Image", "Sliced" and "Icon" share
    // one type, so looking up a live Image by type gives the "Image" entry, which has no preset.
    TheRegistry().byType.emplace(*entry.type, entry);
    return true;
}

const ComponentType* ComponentType::Named(std::string_view name) { return Lookup(TheRegistry().byName, name); }

const ComponentType* ComponentType::Of(const Component& component) {
    // typeid gives the exact class, so an unregistered subclass of a registered component is not
    // found.
    return Lookup(TheRegistry().byType, std::type_index(typeid(component)));
}

Action ComponentType::ActionOf(Component& component, std::string_view name) {
    const ComponentType* type = Of(component);
    return type && type->findAction ? type->findAction(component, name) : Action();
}

QV_COMPONENT_AS(Canvas, "Canvas", "order");
QV_COMPONENT_AS(CanvasGroup, "Group", "alpha");
QV_COMPONENT_AS(RectMask, "Clip", "padding");
QV_COMPONENT_AS(Mask, "Mask", "showGraphic");
QV_COMPONENT_AS(LayerCache, "Cache");
QV_COMPONENT_AS(Image, "Image", "sprite");
QV_COMPONENT_AS(Image, "Sliced", "sprite", &PresetSliced);
QV_COMPONENT_AS(Image, "Icon", "sprite", &PresetIcon);
QV_COMPONENT_AS(RawImage, "RawImage", "texture");
QV_COMPONENT_AS(Text, "Text", "text");
QV_COMPONENT_AS(Shadow, "Shadow", "color");
QV_COMPONENT_AS(Outline, "Outline", "color");
QV_COMPONENT_AS(Button, "Button", "action");
QV_COMPONENT(Slider);
QV_COMPONENT(ScrollView);
QV_COMPONENT(InputField);
QV_COMPONENT_AS(RowLayout, "Row", "spacing");
QV_COMPONENT_AS(ColumnLayout, "Column", "spacing");
QV_COMPONENT_AS(GridLayout, "Grid");
QV_COMPONENT_AS(ContentFitter, "Fit");
QV_COMPONENT_AS(AspectFitter, "Aspect", "ratio");
QV_COMPONENT(LayoutElement);

}  // namespace qv
