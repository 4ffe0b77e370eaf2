/*
 * Turns the parsed value of a content file into objects and components in a world, and hands back
 * either the roots or the joined errors. One Builder does a whole build: BuildFile handles one
 * file and is re-entered through BuildObject and BuildInstance for nested templates, while a
 * shared ReadContext carries the current file, object path, owner and errors. Reading goes on
 * after a mistake, so one run can report many. References are resolved at the end of each file,
 * component checks run once after the whole tree stands, and Instantiate wakes the tree last.
 */
#include "engine/content/Template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/content/SceneSettings.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Bounds the recursion through nested templates: with 16 already open, a 17th is refused.
constexpr int kMaxNesting = 16;
// The room a transform has (see Builder::CheckScale).
constexpr float kMinScale = 1e-4f;
constexpr float kMaxScale = 1e4f;
constexpr float kMaxPosition = 1e5f; // m

// The objects of one file being built: ids and top-level objects, for references.
struct Scope {
    // Ids are per file, so two templates may use the same id, and so may two instances of one
    // template.
    std::unordered_map<std::string, SceneObject*> ids;
    std::vector<SceneObject*> roots;
};

// One message per line, without a trailing newline; Instantiate splits the text at the newlines
// again.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

// Serves a single build: the errors, checks and built objects only accumulate and are not reset,
// so a second build needs a new Builder.
class Builder {
public:
    Builder(World& world, AssetLibrary& library) : _world(world), _library(library) {
        _context.assets = &library;
    }

    /// Builds the objects of one file; returns its top-level objects.
    std::vector<SceneObject*> BuildFile(const Value& root, const std::string& display,
                                        SceneObject* parent) {
        // This function is re-entered for nested templates, so the caller's file, path and
        // unresolved references are set aside here and put back at the end. Without that, a
        // reference in the outer file would be looked up among the ids and roots of the nested
        // one.
        const std::string outerFile = _context.file;
        const std::string outerPath = _context.objectPath;
        std::vector<ReadContext::PendingRef> outerRefs;
        outerRefs.swap(_context.pendingRefs);
        _context.file = display;
        _context.objectPath.clear();

        Scope scope;
        if (const Value* objects = root.Find("objects")) {
            // A scene: many top-level objects.
            if (!objects->IsArray()) {
                Error("objects: expected a list of objects");
            } else {
                for (const Value& object : objects->items()) {
                    if (SceneObject* o = BuildObject(object, parent, scope, "")) {
                        scope.roots.push_back(o);
                    }
                }
            }
            // Misspelled keys are reported instead of being ignored, and the scan goes on so that
            // each one gets its own error.
            for (const Value::Member& m : root.members()) {
                if (m.first != "objects" && m.first != "kind" && m.first != "name" &&
                    m.first != "settings") {
                    Error("unknown scene key \"" + m.first + "\"");
                }
            }
            if (const Value* settings = root.Find("settings")) {
                ReadSettings(*settings);
            }
        } else if (const Value* kind = root.Find("kind");
                   kind && kind->IsString() && kind->AsString() == "scene") {
            Error("a scene needs \"objects\", the list of its top-level objects");
        } else if (SceneObject* o = BuildObject(root, parent, scope, "")) {
            scope.roots.push_back(o);
        }
        // Has to wait until the file's objects all exist, because a reference may name an object
        // that comes later in the file. It also has to come before the swap below, while the
        // pending list still belongs to this file.
        ResolveReferences(scope);

        _context.pendingRefs.swap(outerRefs);
        _context.file = outerFile;
        _context.objectPath = outerPath;
        return scope.roots;
    }

    ReadContext& context() { return _context; }
    std::vector<SceneObject*>& built() { return _built; }
    const Value* settings() const { return _settings; }

    // Runs each component type's schema check after the tree is complete. Waiting matters because
    // an enclosing file may override a field after the template's own component was read: the
    // check sees the final value, not the one the template started with. The file and path are
    // those of the place where the component was declared, not of the override.
    void CheckComponents() {
        for (const Checked& c : _checks) {
            _context.file = c.file;
            _context.objectPath = c.objectPath;
            _context.owner = c.component->type().name;
            c.component->type().schema.Check(c.component, _context);
        }
        _context.owner.clear();
    }

private:
    struct Checked {
        Component* component;
        std::string file;
        std::string objectPath;
    };

    // For problems of the object or file rather than of a component. The owner is emptied during
    // the call so that the message is not attributed to whichever component or section is being
    // read, then restored for the caller.
    void Error(const std::string& message) {
        const std::string owner = _context.owner;
        _context.owner.clear();
        _context.Error(message);
        _context.owner = owner;
    }

    // Validates only: the handlers get a null world and so have nothing to apply to. An unknown
    // setting is reported and the remaining ones are still checked.
    void ReadSettings(const Value& settings) {
        if (!settings.IsObject()) {
            Error("settings: expected an object");
            return;
        }
        _settings = &settings;
        for (const Value::Member& m : settings.members()) {
            const SceneSettingHandler* handler = FindSceneSetting(m.first);
            if (!handler) {
                Error("settings: unknown setting \"" + m.first + "\"");
                continue;
            }
            _context.owner = "settings";
            ReadContext::Scope step(_context, m.first);
            (*handler)(m.second, _context, nullptr);
            _context.owner.clear();
        }
    }

    // Builds one object with everything below it, or passes it on to BuildInstance when it has a
    // "template" key. Null means nothing usable was built and the caller must not add it to its
    // roots; other mistakes are recorded in the context and the object is still returned.
    SceneObject* BuildObject(const Value& v, SceneObject* parent, Scope& scope,
                             const std::string& parentPath) {
        if (!v.IsObject()) {
            Error("expected an object, got " + v.Describe());
            return nullptr;
        }
        if (const Value* t = v.Find("template")) {
            return BuildInstance(v, *t, parent, scope, parentPath);
        }
        // The name is read ahead of the other members because both creation and the object path
        // need it, wherever it stands in the file. A name of the wrong type is an error, but the
        // build goes on as "Object" to find further problems.
        std::string name = "Object";
        if (const Value* n = v.Find("name")) {
            if (n->IsString()) {
                name = n->AsString();
            } else {
                _context.objectPath = parentPath + "/?";
                Error("name: expected a string, got " + n->Describe());
            }
        }
        SceneObject& object = _world.CreateObjectForBuild(name, parent);
        if (!parent) {
            _built.push_back(&object);
        }
        const std::string path = parentPath + "/" + name;
        _context.objectPath = path;
        for (const Value::Member& m : v.members()) {
            const std::string& key = m.first;
            if (key == "name") {
                continue;
            }
            if (key == "components") {
                ReadComponents(object, m.second, path);
            } else if (key == "children") {
                ReadChildren(object, m.second, scope, path);
            } else if (!ReadObjectProperty(object, key, m.second, scope)) {
                Error("unknown object key \"" + key + "\"");
            }
            // Reading children moves the shared path down the tree, so it is reset before the next
            // key; otherwise an error in a later key would name a child.
            _context.objectPath = path;
        }
        return &object;
    }

    // Properties shared by plain objects and template instances.
    bool ReadObjectProperty(SceneObject& object, const std::string& key, const Value& value,
                            Scope& scope) {
        // The object whose id was registered first keeps it, since emplace does not overwrite; the
        // second use is an error. For a template instance the id goes into the scope of the file
        // that places the instance, not of the template.
        if (key == "id") {
            if (!value.IsString() || value.AsString().empty()) {
                Error("id: expected a string, got " + value.Describe());
            } else if (!scope.ids.emplace(value.AsString(), &object).second) {
                Error("id: \"" + value.AsString() + "\" is used twice in this file");
            }
        } else if (key == "tag") {
            if (value.IsString()) {
                object.tag = value.AsString();
            } else {
                Error("tag: expected a string, got " + value.Describe());
            }
        } else if (key == "layer") {
            ReadLayer(object, value);
        } else if (key == "active") {
            if (value.IsBool()) {
                object.SetActive(value.AsBool());
            } else {
                Error("active: expected bool, got " + value.Describe());
            }
        } else if (key == "transform") {
            ReadTransform(object, value);
        } else {
            // False means only that the key is not one of these, and each caller then words its
            // own error. A known key with a bad value has already been reported and returns true,
            // so it does not produce a second message.
            return false;
        }
        return true;
    }

    void ReadLayer(SceneObject& object, const Value& value) {
        // The range is tested on the number before the cast, so a negative or huge value never
        // reaches the int conversion. A negative result from LayerFromName counts as an unknown
        // name.
        if (value.IsInteger() && value.AsNumber() >= 0 && value.AsNumber() < kLayerCount) {
            object.layer = static_cast<int>(value.AsNumber());
        } else if (value.IsString() && LayerFromName(value.AsString()) >= 0) {
            object.layer = LayerFromName(value.AsString());
        } else {
            Error("layer: expected a layer number 0-31 or a layer name, got " + value.Describe());
        }
    }

    void ReadTransform(SceneObject& object, const Value& value) {
        if (!value.IsObject()) {
            Error("transform: expected an object, got " + value.Describe());
            return;
        }
        Transform& t = object.transform();
        // Starts from the current pose, so parts that are not mentioned keep their values. An
        // instance that gives only "position" thus keeps the rotation and scale of its template.
        Vec3 position = t.localPosition();
        Quat rotation = t.localRotation();
        Vec3 scale = t.localScale();
        _context.owner = "transform";
        for (const Value::Member& m : value.members()) {
            ReadContext::Scope step(_context, m.first);
            if (m.first == "position") {
                FieldTraits<Vec3>::Read(position, m.second, _context);
                CheckPosition(position);
            } else if (m.first == "rotation") {
                FieldTraits<Quat>::Read(rotation, m.second, _context);
            } else if (m.first == "scale") {
                // A single number is a uniform scale: 2 is read into x and copied to give {2, 2,
                // 2}.
                if (m.second.IsNumber()) {
                    FieldTraits<float>::Read(scale.x, m.second, _context);
                    scale = {scale.x, scale.x, scale.x};
                } else {
                    FieldTraits<Vec3>::Read(scale, m.second, _context);
                }
                CheckScale(scale);
            } else {
                _context.Error("unknown transform key");
            }
        }
        _context.owner.clear();
        // The pose is set once, after the loop, so the order of the keys makes no difference. It
        // is set even after an error, which is already recorded by then and makes BuildTemplate
        // fail.
        t.SetLocalPose(position, rotation, scale);
    }

    // A scale of 0 flattens every child onto a point and a huge one or a far position leaves
    // float precision behind; physics handed either can spin forever. No design needs them.
    void CheckPosition(Vec3 position) {
        for (int axis = 0; axis < 3; ++axis) {
            // Written as a negated "<=" so that NaN, which fails every comparison, is refused as
            // well; a plain ">" would let it through. Only the first bad axis is reported.
            if (!(std::fabs(position[axis]) <= kMaxPosition)) {
                _context.Error("each axis must be from -" + Number(kMaxPosition) + " to " +
                               Number(kMaxPosition) + ", got " + Number(position[axis]));
                return;
            }
        }
    }

    void CheckScale(Vec3 scale) {
        for (int axis = 0; axis < 3; ++axis) {
            const float size = std::fabs(scale[axis]);
            // The size is compared without its sign, so a mirroring scale such as -2 passes, while
            // 0 and 0.00001 do not. The negation catches NaN here too.
            if (!(size >= kMinScale && size <= kMaxScale)) {
                _context.Error("each axis must be from " + Number(kMinScale) + " to " +
                               Number(kMaxScale) + " (or as much below 0), got " +
                               Number(scale[axis]));
                return;
            }
        }
    }

    static std::string Number(float value) {
        char text[32];
        // The "%g" form keeps limits short in messages: 1e5 prints as 100000 and 1e-4 as 0.0001.
        // Its output is far shorter than the buffer.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }

    void ReadComponents(SceneObject& object, const Value& list, const std::string& path) {
        if (!list.IsArray()) {
            Error("components: expected a list, got " + list.Describe());
            return;
        }
        for (size_t i = 0; i < list.items().size(); ++i) {
            ReadComponent(object, list.items()[i], path, i);
        }
    }

    // Adds one component to the object and reads its fields. Template instances come through here
    // as well, so components listed on an instance are added to those the template already made;
    // changing an existing one takes an override.
    void ReadComponent(SceneObject& object, const Value& v, const std::string& path, size_t index) {
        _context.objectPath = path;
        const Value* type = v.IsObject() ? v.Find("type") : nullptr;
        if (!type || !type->IsString()) {
            // The index is the only way to identify the entry here, as it has no usable type name.
            Error("components[" + std::to_string(index) + "]: expected an object with a \"type\"");
            return;
        }
        const ComponentType* componentType = ComponentType::Find(type->AsString());
        if (!componentType) {
            Error("unknown component \"" + type->AsString() + "\"");
            return;
        }
        if (!componentType->create) {
            Error("component \"" + type->AsString() + "\" cannot be created (abstract)");
            return;
        }
        Component& c = object.AddComponent(*componentType);
        // From here until the clear below, errors belong to this component. An early return added
        // in between would leave the owner set for whatever is read next.
        _context.owner = componentType->name;
        if (const Value* enabled = v.Find("enabled")) {
            if (enabled->IsBool()) {
                c.SetEnabled(enabled->AsBool());
            } else {
                ReadContext::Scope step(_context, "enabled");
                _context.Error("expected bool, got " + enabled->Describe());
            }
        }
        // These keys are not fields of the component: both are handled in this function, so they
        // are named to the schema reader as reserved.
        static constexpr std::string_view kReserved[] = {"type", "enabled"};
        componentType->schema.ReadObject(&c, v, _context, kReserved);
        _context.owner.clear();
        // The file and path are copied because the context will have moved on by the time
        // CheckComponents runs. The pointer stays good as more components are added, since the
        // object holds each one through its own unique_ptr.
        _checks.push_back({&c, _context.file, path});
    }

    void ReadChildren(SceneObject& object, const Value& list, Scope& scope,
                      const std::string& path) {
        if (!list.IsArray()) {
            Error("children: expected a list, got " + list.Describe());
            return;
        }
        for (const Value& child : list.items()) {
            // The result is not needed: a child is attached through its parent argument, and it
            // must not enter the scope's roots, which hold top-level objects only.
            BuildObject(child, &object, scope, path);
            _context.objectPath = path;
        }
    }

    // Builds the template's tree under the given parent and then applies the instance's own keys
    // on top. The template comes first because name, transform and overrides all change objects
    // that must already exist.
    SceneObject* BuildInstance(const Value& v, const Value& templatePath, SceneObject* parent,
                               Scope& scope, const std::string& parentPath) {
        _context.objectPath = parentPath + "/?";
        if (!templatePath.IsString()) {
            Error("template: expected a resource path, got " + templatePath.Describe());
            return nullptr;
        }
        const std::string& path = templatePath.AsString();
        // Refuses a template that is already being built further up, and any chain that is too
        // deep; both give the same message. The template handed to BuildTemplate is not on the
        // stack itself, so if A contains A, the first nested A is opened and the one inside it is
        // refused.
        if (_nesting.size() >= kMaxNesting ||
            std::find(_nesting.begin(), _nesting.end(), path) != _nesting.end()) {
            Error("template \"" + path + "\" contains itself");
            return nullptr;
        }
        std::string error;
        Template* t = _library.Get<Template>(path, &error);
        if (!t) {
            Error("template \"" + path + "\": " + error);
            return nullptr;
        }
        // The path is on the stack only while its file is being built, so the same template may be
        // placed many times side by side.
        _nesting.push_back(path);
        std::vector<SceneObject*> roots = BuildFile(t->root, "content/" + path + ".json", parent);
        _nesting.pop_back();
        if (roots.size() != 1) {
            if (roots.size() > 1) {
                Error("template \"" + path + "\" is a scene, not a template");
            }
            return nullptr;
        }
        SceneObject& object = *roots[0];
        std::string name = object.name;
        if (const Value* n = v.Find("name")) {
            if (n->IsString()) {
                // The rename comes after the template's references were resolved, so "/Root/Child"
                // inside the template uses the root name written there. References in the
                // enclosing file see the new name.
                object.name = name = n->AsString();
            } else {
                Error("name: expected a string, got " + n->Describe());
            }
        }
        const std::string objectPath = parentPath + "/" + name;
        _context.objectPath = objectPath;
        // Keys are applied in the order they are held, so when "transform" and an override set the
        // same part, the later one wins. References read here join the enclosing file's list and
        // are looked up in its scope.
        for (const Value::Member& m : v.members()) {
            const std::string& key = m.first;
            if (key == "template" || key == "name") {
                continue;
            }
            if (key == "components") {
                ReadComponents(object, m.second, objectPath);
            } else if (key == "children") {
                ReadChildren(object, m.second, scope, objectPath);
            } else if (key == "overrides") {
                ReadOverrides(object, m.second, objectPath);
            } else if (!ReadObjectProperty(object, key, m.second, scope)) {
                Error("unknown template instance key \"" + key + "\"");
            }
            _context.objectPath = objectPath;
        }
        return &object;
    }

    // "Child/Path:Type.field", "transform.position", "name", "active", ...
    void ReadOverrides(SceneObject& instance, const Value& overrides, const std::string& path) {
        if (!overrides.IsObject()) {
            Error("overrides: expected an object, got " + overrides.Describe());
            return;
        }
        for (const Value::Member& m : overrides.members()) {
            std::string_view key = m.first;
            SceneObject* target = &instance;
            std::string targetPath = path;
            // The part before the first colon selects a descendant: "Arm/Hand:Light.color" looks
            // up "Arm/Hand" from the instance and leaves "Light.color" as the key. Without a colon
            // the instance itself is the target.
            if (const size_t colon = key.find(':'); colon != std::string_view::npos) {
                const std::string childPath(key.substr(0, colon));
                target = instance.Find(childPath);
                targetPath = path + "/" + childPath;
                key = key.substr(colon + 1);
                if (!target) {
                    Error("overrides: \"" + m.first + "\": no child \"" + childPath + "\"");
                    continue;
                }
            }
            _context.objectPath = targetPath;
            // The complete key is passed along as well, so that a message can quote it as written
            // in the file.
            ApplyOverride(*target, key, m.second, m.first);
            _context.objectPath = path;
        }
    }

    void ApplyOverride(SceneObject& target, std::string_view key, const Value& value,
                       const std::string& fullKey) {
        if (key == "name" || key == "tag" || key == "layer" || key == "active") {
            // An empty scope is enough, since only "id" uses it and that key cannot get here. An
            // "id" override falls through to the "Type.field" error below instead.
            Scope none;
            if (key == "name") {
                if (value.IsString()) {
                    target.name = value.AsString();
                } else {
                    Error("name: expected a string, got " + value.Describe());
                }
            } else {
                ReadObjectProperty(target, std::string(key), value, none);
            }
            return;
        }
        // The prefix is 10 characters long, so "transform.scale" leaves "scale". Wrapping the
        // value in an object with that one key lets ReadTransform apply the same parsing and
        // limits as for a full transform, and keep the other parts.
        if (key.substr(0, 10) == "transform.") {
            Value t = Value::MakeObject();
            t.Set(key.substr(10), value);
            ReadTransform(target, t);
            return;
        }
        // Split at the first dot: "Light.color" gives type "Light" and field "color", and any
        // further dots stay in the field name.
        const size_t dot = key.find('.');
        if (dot == std::string_view::npos) {
            Error("overrides: \"" + fullKey + "\": expected \"Type.field\"");
            return;
        }
        const std::string typeName(key.substr(0, dot));
        const std::string field(key.substr(dot + 1));
        Component* component = nullptr;
        for (const std::unique_ptr<Component>& c : target.components()) {
            // The first component of that type is taken, so with two of the same type on an object
            // an override reaches only the earlier one.
            if (c->type().name == typeName) {
                component = c.get();
                break;
            }
        }
        if (!component) {
            Error("overrides: \"" + fullKey + "\": no " + typeName + " on this object");
            return;
        }
        _context.owner = typeName;
        if (field == "enabled") {
            if (value.IsBool()) {
                component->SetEnabled(value.AsBool());
            } else {
                ReadContext::Scope step(_context, field);
                _context.Error("expected bool, got " + value.Describe());
            }
        } else if (const FieldInfo* info = component->type().schema.FindField(field)) {
            info->Read(component, value, _context);
        } else {
            ReadContext::Scope step(_context, field);
            _context.Error("unknown field");
        }
        _context.owner.clear();
    }

    // Finds the target of "#id" or "/Root/Child" within one file. "#door" looks up "door";
    // "/Room/Shelf/Box" picks the root named "Room" and asks it for "Shelf/Box", and "/Room" alone
    // is the root itself. A bare "#" or "/", or text with neither prefix, gives null.
    SceneObject* Lookup(const std::string& reference, Scope& scope) {
        if (reference.size() > 1 && reference[0] == '#') {
            auto it = scope.ids.find(reference.substr(1));
            return it == scope.ids.end() ? nullptr : it->second;
        }
        if (reference.size() > 1 && reference[0] == '/') {
            const std::string_view rest(reference.c_str() + 1);
            const size_t slash = rest.find('/');
            const std::string_view rootName = rest.substr(0, slash);
            for (SceneObject* root : scope.roots) {
                // The first root with a matching name decides: if the rest of the path is not
                // found below it, later roots of the same name are not tried.
                if (root->name == rootName) {
                    return slash == std::string_view::npos ? root
                                                           : root->Find(rest.substr(slash + 1));
                }
            }
        }
        return nullptr;
    }

    // Errors are pushed directly with the location saved when the reference was read, because the
    // context's current path no longer points there. A missing target and a target lacking what
    // the field wants are reported separately.
    void ResolveReferences(Scope& scope) {
        for (ReadContext::PendingRef& ref : _context.pendingRefs) {
            SceneObject* target = Lookup(ref.reference, scope);
            if (!target) {
                _context.errors.push_back(ref.location + ": dangling reference \"" + ref.reference +
                                          "\" (use \"#id\" or \"/Root/Child\")");
                continue;
            }
            if (!ref.assign(*target)) {
                _context.errors.push_back(ref.location + ": " + target->Path() + " has no " +
                                          ref.wanted);
            }
        }
        _context.pendingRefs.clear();
    }

    World& _world;
    AssetLibrary& _library;
    ReadContext _context;
    std::vector<SceneObject*> _built; // top-level objects created, for discarding
    std::vector<Checked> _checks;
    // Paths of the nested templates now being built, outermost first.
    std::vector<std::string> _nesting;
    const Value* _settings = nullptr;
};

} // namespace

Result<std::vector<SceneObject*>> BuildTemplate(World& world, const Template& t,
                                                const InstantiateOptions& options,
                                                AssetLibrary& library) {
    Builder builder(world, library);
    const std::string display = "content/" + t.path + ".json";
    std::vector<SceneObject*> roots = builder.BuildFile(t.root, display, options.parent);
    // Runs even when building has already found errors, so that one attempt reports both kinds.
    builder.CheckComponents();
    if (!builder.context().errors.empty()) {
        for (SceneObject* o : builder.built()) {
            world.Discard(*o);
        }
        return Error{Joined(builder.context().errors)};
    }
    // Applied after the build so that it replaces the position and rotation read from the file;
    // the scale is not passed and stays with the file. A scene with several roots has no single
    // object to place, so the pose is ignored there.
    if (options.hasWorldPose && roots.size() == 1) {
        roots[0]->transform().SetPositionAndRotation(options.position, options.rotation);
    }
    return roots;
}

Template* LoadTemplate(std::string_view path) {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    if (!library) {
        LogDiagnostic("LoadTemplate: no content library");
        return nullptr;
    }
    std::string error;
    Template* t = library->Get<Template>(path, &error);
    if (!t) {
        LogDiagnostic(error);
    }
    return t;
}

// Needs a current content library, which nested templates and assets are loaded from. Unlike
// BuildTemplate, it reports failures itself and returns a tree that has been awakened.
SceneObject* Instantiate(const Template& t, const InstantiateOptions& options) {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    World& world = World::Current();
    if (!library) {
        LogDiagnostic("Instantiate: no content library");
        return nullptr;
    }
    Result<std::vector<SceneObject*>> built = BuildTemplate(world, t, options, *library);
    if (!built) {
        library->NoteLoadFailure(built.error());
        // Logs each line of the joined errors as its own diagnostic. For "a\nb" the first pass
        // takes 0 to 1 and the second starts at 2; the last line has no newline, so its end is the
        // end of the text.
        for (size_t start = 0; start < built.error().size();) {
            size_t end = built.error().find('\n', start);
            if (end == std::string::npos) {
                end = built.error().size();
            }
            LogDiagnostic(std::string_view(built.error()).substr(start, end - start));
            start = end + 1;
        }
        return nullptr;
    }
    // The build itself succeeded here, so its objects exist and have to be discarded before
    // returning. An empty object list also ends up here, with no roots.
    if (built->size() != 1) {
        LogDiagnostic("Instantiate: \"" + t.path + "\" is a scene, not a template");
        library->NoteLoadFailure("content/" + t.path + ".json: is a scene, not a template");
        for (SceneObject* o : *built) {
            world.Discard(*o);
        }
        return nullptr;
    }
    SceneObject* root = built->front();
    trace::Record("template_instantiated", {{"path", t.path}});
    // Done last, when references are set and the checks have passed, so components never wake in a
    // half-built tree.
    world.Awaken(*root);
    return root;
}

SceneObject* Instantiate(const Template& t, SceneObject* parent) {
    InstantiateOptions options;
    options.parent = parent;
    return Instantiate(t, options);
}

SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent) {
    InstantiateOptions options;
    options.parent = parent;
    // The position is a world position even when a parent is given, unlike the overload that takes
    // only a parent.
    options.hasWorldPose = true;
    options.position = position;
    options.rotation = rotation;
    return Instantiate(t, options);
}

} // namespace engine
