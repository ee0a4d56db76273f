#pragma once
// Drops the rows of a search result down below a search field, lets the user choose one and
// returns it as a named-value record: one pair per column (names in upper case) and Ok true,
// or only Ok false. The list's size is kept in the registry under the application's
// identity, per value name (the field's cargo text, else the key's default value).

#include <QSize>

#include <memory>
#include <optional>
#include <string>

#include "relata/tresult.h"
#include "runtime/value.h"
#include "vido/data/ttype.h"

class QWidget;

namespace vido {

// The field's cargo: a text names the registry value of the list's size.
void SetCargo(QWidget* field, const std::string& cargo);
std::optional<std::string> Cargo(const QWidget* field);

// Registry key of the list's size: HKEY_CURRENT_USER\Software\<ident 1>\<ident 2>\Forms\pSelect.
std::string PSelectKey();
// "{w, h}" read back; nullopt when the text is not two positive whole numbers in braces.
std::optional<QSize> ParseSizeText(const std::string& text);
std::string SizeText(QSize s);

// nFontSize: points (NIL: 10), also the pixels per character of the width estimate;
// nWidth: the list's width (NIL or 0: estimated); aPictures: per column a width, a picture
// or empty (NIL: none); aCaptions: per column its heading (NIL or empty: the column's name).
std::shared_ptr<TType> PSELECT(QWidget* owner, QWidget* field,
                               const std::shared_ptr<relata::TResult>& result,
                               const rt::Value& nFontSize = {}, const rt::Value& nWidth = {},
                               const rt::Value& aPictures = {}, const rt::Value& aCaptions = {});
std::shared_ptr<TType> PBRWSELECT(QWidget* owner, QWidget* field,
                                  const std::shared_ptr<relata::TResult>& result,
                                  const rt::Value& nFontSize = {}, const rt::Value& nWidth = {});

}  // namespace vido
