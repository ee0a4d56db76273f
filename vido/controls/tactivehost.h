#pragma once
// Hosting of an outside component (the date picker and the progress bar): the component's
// properties by name, the class's property members with typed writes, and the colour
// conversion between the platform's colour numbers and the component's colour values.
//
// Property and member names compare without regard to letter case. A member written with a
// value of the wrong kind raises ParameterTypeError and writes nothing.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"

namespace vido {

// The platform's parameter-type error; Args is a one-element array holding the value.
class ParameterTypeError : public std::runtime_error {
public:
    explicit ParameterTypeError(const rt::Value& value);
    rt::Value Args;
};

// Colour numbers <-> component colours (0x00BBGGRR). To the component (toPlatform false):
// the colour the number stands for. Back (true): the palette number of that exact colour
// when there is one (0 to 15, -1, -2), else an RGB colour number (GraMakeRGBColor).
long AutomationTranslateColor(long value, bool toPlatform);

class TActiveHost {
public:
    virtual ~TActiveHost() = default;

    std::string CLSID;

    // The component's properties. Unknown names read NIL and write nothing (false).
    rt::Value GetProperty(std::string_view name) const;
    bool SetProperty(std::string_view name, const rt::Value& value);

    // Members by name: the class's property members first, then the component's own
    // properties (the hosting window passes undeclared members on).
    rt::Value Get(std::string_view member) const;
    rt::Value Set(std::string_view member, const rt::Value& value);

protected:
    struct Property {
        std::string name;
        std::function<rt::Value()> get;
        std::function<bool(const rt::Value&)> set;
    };
    struct Member {
        std::string name;
        std::string property;
        char kind;    // 'N', 'C', 'D' or 'L' of the value written
        bool colour;  // numbers translated by AutomationTranslateColor
    };
    void AddProperty(std::string name, std::function<rt::Value()> get,
                     std::function<bool(const rt::Value&)> set);
    void AddMember(std::string name, std::string property, char kind, bool colour = false);

    rt::Value ReadMember(std::string_view member) const;
    rt::Value WriteMember(std::string_view member, const rt::Value& value);

private:
    const Property* FindProperty(std::string_view name) const;
    const Member* FindMember(std::string_view name) const;
    std::vector<Property> props_;
    std::vector<Member> members_;
};

}  // namespace vido
