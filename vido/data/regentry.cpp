/*
 * Wraps a single TRegistry operation per call: open or create the key, run the operation, then
 * Destroy.
 */
#include "vido/data/regentry.h"

#include "vido/data/tregistry.h"

namespace vido {
namespace {

std::shared_ptr<TRegistry> OpenEntryKey(std::string_view path) {
    auto reg = TRegistry::New(path);
    // A key whose Status is false is created before use.
    if (!reg->Status()) reg->Create();
    return reg;
}

}  // namespace

rt::Value REGREADENTRY(std::string_view path, std::string_view name) {
    auto reg = OpenEntryKey(path);
    rt::Value v = reg->GetValue(name);
    reg->Destroy();
    // A missing value reads as "" rather than NIL.
    return v.IsNil() ? rt::Value("") : v;
}

bool REGWRITEENTRY(std::string_view path, std::string_view name, const rt::Value& value) {
    auto reg = OpenEntryKey(path);
    bool ok = reg->SetValue(name, value);
    reg->Destroy();
    return ok;
}

bool REGDELETEENTRY(std::string_view path, std::string_view name) {
    auto reg = OpenEntryKey(path);
    bool ok = reg->DelValue(name);
    reg->Destroy();
    return ok;
}

}  // namespace vido
