#pragma once
// One key of the registry, named by a full path whose first part is a root name
// ("HKEY_CURRENT_USER\Control Panel\International"): read, write and delete its values,
// create and delete subkeys, list subkeys and values, move to the parent or a subkey.
// Failures come back as results (NIL, false, an empty list) or as Status; nothing is shown.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/object.h"

namespace vido {

// 1-based position of the count-th occurrence of search in text (overlapping occurrences
// count); 0 when there are fewer, -1 for a negative count.
long ATNUM(std::string_view search, std::string_view text, long count);

class TRegistry : public rt::Object {
public:
    static std::shared_ptr<TRegistry> New(std::string_view path = "", bool create = false,
                                          bool keepTypes = false);
    std::string ClassName() const override { return "TRegistry"; }

    // Points the object at a key (also re-points an existing object).
    TRegistry& Init(std::string_view path = "", bool create = false, bool keepTypes = false);
    // Makes sure the key exists.
    TRegistry& Create();
    void Destroy();
    // The subkey exists now; with stay false the object moves onto it.
    bool NewKey(std::string_view name = "", bool stay = true);
    bool DelKey(std::string_view name);
    // The empty name is the key's default value. NIL when there is nothing to read.
    rt::Value GetValue(std::string_view name);
    bool SetValue(std::string_view name, const rt::Value& value);
    bool DelValue(std::string_view name);
    // Subkey names, sorted without regard to case.
    rt::Value KeyList();
    bool MoveUp();
    bool MoveDown(std::string_view name = "");
    // {name, data} (or {name}) per value, sorted by name without regard to case.
    rt::Value ValueList(bool withData = true);

    rt::Value Standard();
    rt::Value Standard(const rt::Value& value);
    const std::string& ReadBinType() const { return cReadBinaryTypeAs_; }
    const std::string& ReadBinType(const rt::Value& setting);
    const std::string& SaveStringType() const { return cSaveStringTypeAs_; }
    const std::string& SaveStringType(const rt::Value& setting);
    bool Status() const { return lStatus_; }
    std::string KeyName() const;

private:
    long RegOpenKeyEx(std::string_view subPath, std::uint32_t access = 2031679);
    long RegCreateKeyEx(std::string_view subPath);
    long RegQueryInfoKey();
    long RegCloseKey();
    std::string RegEnumKeyEx(std::uint32_t index);
    rt::Value RegEnumValue(std::uint32_t index, bool withData = true);

    rt::Value Convert(std::uint32_t type, const std::string& data) const;
    void ResetKeyInfo();
    // Sets Status when the key opens (or, with create, can be made).
    void OpenOrCreate(std::uint32_t access, bool create);
    // Opens the key, runs call on the open handle, closes it: true when open and call succeed.
    bool WithKey(std::uint32_t access, const std::function<long()>& call);
    // Moves onto the subkey (made first with create); back again when that fails or with stay.
    bool EnterSubKey(std::string_view name, bool create, bool stay);

    std::uint32_t nHKey_ = 0;
    std::string cKey_;
    std::uint32_t nKeyHandle_ = 0;
    bool lStatus_ = false;
    long nCallSuccess_ = 0;
    bool dllLoaded_ = false;
    rt::Value xValue_;
    std::string cClass_;
    std::uint32_t nClass_ = 0;
    std::uint32_t nSubKeys_ = 0;
    std::uint32_t nMaxSubKeyLen_ = 0;
    std::uint32_t nMaxClassLen_ = 0;
    std::uint32_t nValues_ = 0;
    std::uint32_t nMaxValueNameLen_ = 0;
    std::uint32_t nMaxValueLen_ = 0;
    std::uint32_t nSecurityDescriptor_ = 0;
    std::string cLastWriteTime_;
    double nLastWriteTime_ = 0;
    std::string cReadBinaryTypeAs_;  // unset until Init without keep-types
    std::string cSaveStringTypeAs_;
};

}  // namespace vido
