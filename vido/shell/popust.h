#pragma once
// Promotion rules of table akcije: conditions over one receipt's lines written with
// Serbian keywords. POPUST shows, per active rule, the statement that would select the
// receipt's matching lines; it changes no data.

#include <string>
#include <string_view>

#include "runtime/money.h"

namespace vido {

// Serbian keywords to SQL. Only whole words outside quoted literals change, and only they
// are lower-cased: literals keep their text ('MLEKO' stays as written), a name such as
// "niz" is not taken for "iz", and placeholders ($DOK.IZNOS, @USLOV) keep their case.
std::string SQLTRANSLATE(std::string_view source);

// Counters of the receipt, each active rule's aggregates (every statement in a read-only
// transaction of its own), then two boxes per rule titled with its name: the condition
// template and the translated, filled condition statement.
void POPUST(const std::string& dokId, rt::Money iznos);

}  // namespace vido
