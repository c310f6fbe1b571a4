/*
 * Builds nodes from a parsed tree in two passes. Describe walks the keys of an object: it places
 * the node, recurses into children, templates and overrides, and attaches components while
 * queueing their fields. When the whole tree stands, ReadFields works through the queue, so a
 * field can refer to nodes and actions that come later in the file. The codecs for such references
 * get no context of their own and take it from the static `reading`, which Build clears on both
 * ways out. A fault destroys the roots made so far and is rethrown.
 */
#include "engine/scene_file/tree_reader.h"

#include <map>

#include "base/collections.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"

namespace qv {
namespace {

constexpr int kDeepestInclusion = 16;

struct BarFields {
    Sprite sprite;
    Color color;
    Insets insets;
    QV_RECORD(sprite, color, insets)
};

// Throws a runtime_error built here, not a JsonError, so the enclosing Describe calls do not wrap
// it again and the message names the innermost node.
[[noreturn]] void Fail(const TreeReader::Scope& scope, const Node& node, std::string_view key, const char* fault) {
    throw std::runtime_error(fmt::format("{}: {}: {}: {}", scope.source, node.Path(), key, fault));
}

template <class T>
T Read(const Json& json) {
    T value{};
    JsonCodec<T>::Read(json, value, Strictness::Strict);
    return value;
}

// Missing numbers are 0.
std::array<float, 4> Numbers(const Json& json, size_t fewest) {
    if (json.Items().size() < fewest) throw JsonError::Expected(fmt::format("a list of {} or more numbers", fewest));
    return Read<std::array<float, 4>>(json);
}

using Shorthand = void (*)(const Widget&, const Json&);

template <Widget (Widget::*place)(Vec2, Vec2) const>
void Pinned(const Widget& widget, const Json& json) {
    // The list is width, height, x, y, and the offset may be left out: "top": [200, 50] calls
    // Top({200, 50}, {0, 0}).
    const auto [width, height, x, y] = Numbers(json, 2);
    (widget.*place)({width, height}, {x, y});
}

template <Widget (Widget::*place)(float, float, float) const>
void Strip(const Widget& widget, const Json& json) {
    // One number is enough: "alongTop": [40] calls AlongTop(40, 0, 0). A fourth is not used.
    const std::array<float, 4> n = Numbers(json, 1);
    (widget.*place)(n[0], n[1], n[2]);
}

template <Widget (Widget::*set)(Vec2) const>
void Pair(const Widget& widget, const Json& json) {
    (widget.*set)(Read<Vec2>(json));
}

void Box(const Widget& widget, const Json& json) {
    const auto [x, y, width, height] = Numbers(json, 4);
    widget.Box(x, y, width, height);
}

void Anchors(const Widget& widget, const Json& json) {
    // [0, 0.5, 1, 1] becomes the corners {0, 0.5} and {1, 1}.
    const auto [left, bottom, right, top] = Numbers(json, 4);
    widget.Anchors({left, bottom}, {right, top});
}

void Bar(const Widget& widget, const Json& json) {
    const auto [sprite, color, insets] = Read<BarFields>(json);
    widget.Bar(sprite, color, insets);
}

Shorthand FindShorthand(std::string_view key) {
    using W = const Widget&;
    using J = const Json&;
    // "scale" also takes a lone number and doubles it, so 2 reads as [2, 2].
    static const std::map<std::string_view, Shorthand> shorthands{
        {"centered", &Pinned<&Widget::Centered>},
        {"top", &Pinned<&Widget::Top>},
        {"bottom", &Pinned<&Widget::Bottom>},
        {"left", &Pinned<&Widget::Left>},
        {"right", &Pinned<&Widget::Right>},
        {"topLeft", &Pinned<&Widget::TopLeft>},
        {"topRight", &Pinned<&Widget::TopRight>},
        {"bottomLeft", &Pinned<&Widget::BottomLeft>},
        {"bottomRight", &Pinned<&Widget::BottomRight>},
        {"alongTop", &Strip<&Widget::AlongTop>},
        {"alongMiddle", &Strip<&Widget::AlongMiddle>},
        {"alongBottom", &Strip<&Widget::AlongBottom>},
        {"alongLeft", &Strip<&Widget::AlongLeft>},
        {"alongRight", &Strip<&Widget::AlongRight>},
        {"pivot", &Pair<&Widget::Pivot>},
        {"position", &Pair<&Widget::Position>},
        {"size", &Pair<&Widget::Size>},
        {"preferred", &Pair<&Widget::Preferred>},
        {"flexible", &Pair<&Widget::Flexible>},
        {"box", &Box},
        {"anchors", &Anchors},
        {"bar", &Bar},
        {"name", [](W widget, J json) { widget.Named(Read<std::string>(json)); }},
        {"active", [](W widget, J json) { widget.Active(Read<bool>(json)); }},
        {"stretch", [](W widget, J json) { widget.Stretch(Read<Insets>(json)); }},
        {"anchor", [](W widget, J json) { widget->SetAnchor(Read<Vec2>(json)); }},
        {"rotation", [](W widget, J json) { widget.Rotation(Read<float>(json)); }},
        {"scale",
         [](W widget, J json) { widget.Scale(Read<Vec2>(json.IsArray() ? json : Json::Array({json, json}))); }},
        {"input", [](W widget, J json) { widget.InputField(Read<InputOptions>(json)); }},
    };
    const Shorthand* found = Lookup(shorthands, key);
    return found ? *found : nullptr;
}

// Whose fields are being read.
struct Reading {
    // Null outside the field pass. SearchOrder checks it before touching `scope`, so a reference
    // read at another time throws.
    Node* node = nullptr;
    const TreeReader::Scope* scope = nullptr;
} reading;

// The subtrees to search, nearest first: the node's own, its ancestors' within the file, then the file's other roots.
std::vector<Node*> SearchOrder() {
    if (!reading.node) throw JsonError("a reference can only be read from a scene or template file");
    // For Title inside Row inside Root, in a file whose roots are Root and Footer, the order is
    // Title, Row, Root, Footer. The climb ends only at one of the scope's roots, so the node being
    // read must lie at or below one.
    std::vector<Node*> order{reading.node};
    while (!Contains(reading.scope->roots, order.back())) order.push_back(order.back()->Parent());
    for (Node* root : reading.scope->roots) AddUnique(order, root);
    return order;
}

// Tries the path from `top` and then from its descendants, depth first, so a path need not start
// at the top. Where several nodes match, the first one met wins.
Node* FindByEnd(Node& top, std::string_view path) {
    if (Node* found = top.Find(path)) return found;
    for (Node* child : top.ChildList()) {
        if (Node* found = FindByEnd(*child, path)) return found;
    }
    return nullptr;
}

// A path may also start with a root's own name.
Node* FindFromRoot(Node& root, std::string_view path) {
    if (path == root.Name()) return &root;
    // The slash is part of the comparison, so root "Menu" does not claim "MenuBar/Title". For
    // "Menu/Title" the first 5 characters go and "Title" is looked up.
    return path.starts_with(root.Name() + "/") ? root.Find(path.substr(root.Name().size() + 1)) : nullptr;
}

// Takes the first match in node order, then component order. The Action made by the test is thrown
// away; components that are unregistered or declare no actions give an empty one and are passed
// over.
Component* Offering(const std::vector<Node*>& nodes, std::string_view action) {
    for (const Node* node : nodes) {
        for (Component* component : node->Components()) {
            if (ComponentType::ActionOf(*component, action)) return component;
        }
    }
    return nullptr;
}

}  // namespace

Node& detail::ResolveNode(const Json& json) {
    const std::string path = Read<std::string>(json);
    const std::vector<Node*> order = SearchOrder();
    if (path == ".") return *order.front();
    // The nearest match wins, so repeated rows can use the same child names and still refer to
    // their own.
    for (Node* top : order) {
        if (Node* found = FindByEnd(*top, path)) return *found;
    }
    // Comes last, so a match below one of the searched nodes takes precedence over a root's own
    // name.
    for (Node* root : reading.scope->roots) {
        if (Node* found = FindFromRoot(*root, path)) return *found;
    }
    throw JsonError(fmt::format("there is no node '{}'", path));
}

void detail::ThrowMissingComponent(const Json& path) {
    throw JsonError(fmt::format("'{}' lacks the component that the field needs", path.AsString()));
}

void JsonCodec<Widget>::Read(const Json& json, Widget& widget, Strictness) { widget = detail::ResolveNode(json); }
Json JsonCodec<Widget>::Write(const Widget&) { return nullptr; }

void JsonCodec<NamedAction>::Read(const Json& json, NamedAction& action, Strictness) {
    const std::string text = qv::Read<std::string>(json);
    const size_t colon = text.rfind(':');
    // Without a colon rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
    // "Panel:OnBack" gives "OnBack", with "Panel" as the path.
    action = {.name = text.substr(colon + 1)};
    // Empty text is accepted and leaves the action without a target.
    if (text.empty()) return;
    if (colon != std::string::npos) {
        // With a path, just that node's own components are asked, not those below it.
        action.target = Offering({&detail::ResolveNode(text.substr(0, colon))}, action.name);
    } else {
        // The node, its ancestors and the file's roots are asked before any descendants. A
        // controller higher up therefore wins over a component in a nearer subtree that offers the
        // same name.
        action.target = Offering(SearchOrder(), action.name);
        for (const Node* top : SearchOrder()) {
            if (!action.target) action.target = Offering(top->Descendants(), action.name);
        }
    }
    if (!action.target) throw JsonError(fmt::format("no component offers '{}'", text));
}
Json JsonCodec<NamedAction>::Write(const NamedAction& action) { return action.name; }

std::vector<Node*> TreeReader::Build(const TreeFile& file, Node* parent) {
    // Keeps the new components from starting before their fields are set. Declared ahead of the
    // reader, it is released after it, also when an exception leaves the function.
    const CreationHold hold;
    TreeReader reader;
    // Queued fields and nested Describe calls hold on to scopes while Include adds more, so
    // `_scopes` must be a container whose elements stay put as it grows.
    Scope& scope = reader._scopes.emplace_back(Scope{file.source});
    try {
        const auto addRoot = [&](const Json& description) {
            // Listed before it is described, so that the handler below also destroys a root that
            // fails halfway.
            scope.roots.push_back(parent ? &parent->AddChild("") : &Node::Create(""));
            reader.Describe(*scope.roots.back(), description, scope);
        };
        // Whatever is not an array counts as one root, so a stray number or string reaches
        // Describe and gets its error there.
        if (!file.tree.IsArray()) addRoot(file.tree);
        for (const Json& description : file.tree.Items()) addRoot(description);
        for (const PendingFields& pending : reader._pending) ReadFields(pending);
    } catch (...) {
        // `reading` points at a node and a scope of this build, so it is cleared before they go.
        reading = {};
        for (Node* root : scope.roots) root->Destroy();
        throw;
    }
    reading = {};
    for (const PendingFields& pending : reader._pending) {
        // Waits for the fields, because whether a slider is interactable may be set by them; one
        // that is not serves as a mere bar and gets no target. A component changed by an override
        // is queued twice, so EnsureTarget must bear repeated calls.
        auto* control = dynamic_cast<Selectable*>(pending.component);
        const bool isMereBar = dynamic_cast<Slider*>(control) && !control->IsInteractable();
        if (control && !isMereBar) control->EnsureTarget();
    }
    // Placed after the field pass, so a Canvas in the new tree has its settings by now.
    Canvas::FitAllToScreen();
    return scope.roots;
}

void TreeReader::Describe(Node& node, const Json& description, const Scope& scope) {
    if (!description.IsObject()) Fail(scope, node, "node", "expected an object");
    // Goes first wherever the key stands, so the node's other keys work on what the template
    // built. The template's fields are also queued earlier, which lets the including file's values
    // overwrite them.
    if (description.Has("template")) Include(node, description["template"].AsString(), scope);
    for (const auto& [key, value] : description.Members()) {
        try {
            if (key != "template") ApplyKey(node, key, value, scope);
        } catch (const JsonError& fault) {
            Fail(scope, node, key, fault.what());
        }
    }
}

void TreeReader::Include(Node& node, const std::string& key, const Scope& outer) {
    const TreeFile* file = FindTemplateFile(key);
    if (!file) Fail(outer, node, key, "there is no such template");
    // With the file itself at depth 0, sixteen nested inclusions pass and the seventeenth throws.
    // Without a limit, a template that includes itself would recurse until the stack ran out.
    if (outer.depth == kDeepestInclusion) Fail(outer, node, key, "the template includes itself");
    // The template's root is merged into the including node instead of becoming its child. That
    // node is also the new scope's sole root, so references in the template are searched for from
    // there, not from the outer file's roots.
    Describe(node, file->tree, _scopes.emplace_back(Scope{file->source, {&node}, outer.depth + 1}));
}

void TreeReader::ApplyKey(Node& node, const std::string& key, const Json& value, const Scope& scope) {
    // Shorthands and the words tested below come before component names, so a component registered
    // under one of them could not be reached by its plain name.
    if (const Shorthand shorthand = FindShorthand(key)) {
        shorthand(node, value);
    } else if (key == "children") {
        // Children are appended: those that a template brought stay, and these follow them.
        for (const Json& child : detail::ReadItems(value)) Describe(node.AddChild(""), child, scope);
    } else if (key == "override") {
        for (const auto& [path, description] : detail::ReadMembers(value)) {
            // Looked up at once, unlike references in fields, so the target must exist already, as
            // a template's nodes do after Include. The description keeps this file's scope, and
            // its references are resolved there.
            Node* target = FindByEnd(node, path);
            if (!target) throw JsonError(fmt::format("there is no node '{}'", path));
            Describe(*target, description, scope);
        }
    } else if (key == "label") {
        // A label that the node already has, perhaps from a template, is changed; otherwise a
        // stretched child is made for it.
        Node* label = node.Find("Label");
        AddComponent(label ? *label : *Widget(node).Add("Label").Stretch(), "Text", value, scope);
    } else if (key == "scroll") {
        AddScroll(node, value, scope);
    } else {
        AddComponent(node, key, value, scope);
    }
}

void TreeReader::AddScroll(Node& node, Json options, const Scope& scope) {
    // Copied before Remove takes the entry out. It describes the content node and is applied to
    // that node, not read with the scroll options.
    const Json content = options["content"];
    options.Remove("content");
    const Widget widget = Widget(node).ScrollContent(Read<ScrollOptions>(options));
    if (content.HasValue()) Describe(*widget, content, scope);
}

// A component that the node has already is changed, unless the key is numbered ("Shadow#2").
void TreeReader::AddComponent(Node& node, std::string_view key, const Json& value, const Scope& scope) {
    const std::string_view name = key.substr(0, key.find('#'));
    const ComponentType* type = ComponentType::Named(name);
    if (!type) throw JsonError("unknown key or component");
    if (!value.IsObject() && type->mainField.empty()) throw JsonError::Expected("an object");

    // Compares exact types, not names, so "Sliced" on a node that has an Image changes that Image.
    // A numbered key differs from its name and attaches a new component each time, even in an
    // override.
    Component* const* existing = FindIf(node.Components(), [&](Component* own) { return typeid(*own) == *type->type; });
    Component& component = existing && name == key ? **existing : node.Attach(type->create());
    // Applied now, while the fields wait in the queue, so a file can still overrule what the
    // preset chose.
    if (type->preset) type->preset(component);
    // A bare value is wrapped under the main field: "Text": "Hi" becomes {"text": "Hi"}.
    Json fields = value.IsObject() ? value : Json::Object({{std::string(type->mainField), value}});
    // Belongs to Component, not to a type's record, so it is applied here and removed before the
    // strict read of the fields.
    if (fields.Has("enabled")) component.SetEnabled(Read<bool>(fields["enabled"]));
    fields.Remove("enabled");
    _pending.push_back({&component, type, std::move(fields), &scope});
}

void TreeReader::ReadFields(const PendingFields& pending) {
    // Must be set before fields.Read, since the codecs for nodes, components and actions search
    // from here.
    reading = {&pending.component->GetNode(), pending.scope};
    RecordFields fields;
    if (pending.type->listFields) pending.type->listFields(*pending.component, fields);
    try {
        fields.Read(pending.fields, Strictness::Strict);
    } catch (const JsonError& fault) {
        // Also catches unresolved references. The message carries the registered name, so a fault
        // under "Shadow#2" is reported as "Shadow".
        Fail(*pending.scope, *reading.node, pending.type->name, fault.what());
    }
}

}  // namespace qv
