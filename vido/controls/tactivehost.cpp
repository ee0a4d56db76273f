/*
 * Hosts an outside component behind a name-based interface. Properties are getter and setter pairs
 * registered by name. Members map a class-level name to a property, together with the value kind
 * it accepts and whether it holds a colour. Get and Set try members first and fall back to plain
 * properties. Colour members pass through AutomationTranslateColor on both reading and writing.
 */
#include "vido/controls/tactivehost.h"

#include <QColor>

#include "platform/gui/colors.h"
#include "runtime/text.h"

namespace vido {

ParameterTypeError::ParameterTypeError(const rt::Value& value)
    : std::runtime_error("Parameter type error: " + value.ToText()),
      Args(rt::Value::List({value})) {}

long AutomationTranslateColor(long value, bool toPlatform) {
    if (!toPlatform) {
        QColor c = platform::ColorOf(value, false);
        // The result is packed as 0x00BBGGRR: red in the low byte, then green, then blue.
        return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
    }
    // For example, 0x00336699 unpacks to red 0x99, green 0x66 and blue 0x33.
    const int r = int(value & 0xFF), g = int((value >> 8) & 0xFF), b = int((value >> 16) & 0xFF);
    const QColor want(r, g, b);
    // The first exact match wins: palette numbers 0 to 15 are searched first, then -1 and -2. A
    // colour that none of them matches becomes an RGB colour number.
    for (long n = 0; n <= 15; ++n)
        if (platform::ColorOf(n, false) == want) return n;
    for (long n : {-1L, -2L})
        if (platform::ColorOf(n, false) == want) return n;
    return platform::GraMakeRGBColor(r, g, b);
}

void TActiveHost::AddProperty(std::string name, std::function<rt::Value()> get,
                              std::function<bool(const rt::Value&)> set) {
    // Lookups return the first entry whose name matches without regard to case, so a later entry
    // with an equal name is never reached.
    props_.push_back({std::move(name), std::move(get), std::move(set)});
}

void TActiveHost::AddMember(std::string name, std::string property, char kind, bool colour) {
    members_.push_back({std::move(name), std::move(property), kind, colour});
}

const TActiveHost::Property* TActiveHost::FindProperty(std::string_view name) const {
    for (const auto& p : props_)
        if (rt::EqualsNoCase(p.name, name)) return &p;
    return nullptr;
}

const TActiveHost::Member* TActiveHost::FindMember(std::string_view name) const {
    for (const auto& m : members_)
        if (rt::EqualsNoCase(m.name, name)) return &m;
    return nullptr;
}

rt::Value TActiveHost::GetProperty(std::string_view name) const {
    const Property* p = FindProperty(name);
    // A property registered without a getter also reads NIL.
    return p && p->get ? p->get() : rt::Value();
}

bool TActiveHost::SetProperty(std::string_view name, const rt::Value& value) {
    const Property* p = FindProperty(name);
    return p && p->set ? p->set(value) : false;
}

rt::Value TActiveHost::ReadMember(std::string_view member) const {
    const Member* m = FindMember(member);
    if (!m) return {};
    rt::Value v = GetProperty(m->property);
    // A colour read from the component is turned back into a platform colour number. Values that
    // are not numbers pass through unchanged.
    if (m->colour && v.IsNumber()) return rt::Value(AutomationTranslateColor(long(v.Int()), true));
    return v;
}

rt::Value TActiveHost::WriteMember(std::string_view member, const rt::Value& value) {
    const Member* m = FindMember(member);
    if (!m) return rt::Value(false);
    // The kind is checked before any translation, so a wrongly typed value reaches neither the
    // colour conversion nor the setter.
    if (value.Kind() != m->kind) throw ParameterTypeError(value);
    if (m->colour)
        return rt::Value(SetProperty(
            m->property, rt::Value(AutomationTranslateColor(long(value.Int()), false))));
    return rt::Value(SetProperty(m->property, value));
}

// The member is looked up twice, once here and once in ReadMember. A name that is not a member is
// treated as a property name.
rt::Value TActiveHost::Get(std::string_view member) const {
    if (FindMember(member)) return ReadMember(member);
    return GetProperty(member);
}

rt::Value TActiveHost::Set(std::string_view member, const rt::Value& value) {
    if (FindMember(member)) return WriteMember(member, value);
    return rt::Value(SetProperty(member, value));
}

}  // namespace vido
