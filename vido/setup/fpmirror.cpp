/*
 * Two fixed statements on fp_artikli, run with a null connection argument: an exists check read as
 * a logical, and a delete of every row.
 */
#include "vido/setup/fpmirror.h"

#include "relata/pgquery.h"
#include "runtime/value.h"

namespace vido {

namespace {
const char* const kMirrorFilled = "select exists (select 1 from fp_artikli) as filled;";
const char* const kEmptyMirror = "delete from fp_artikli;";
}  // namespace

bool FpMirrorFilled() {
    const rt::Value filled = relata::PGGET(nullptr, kMirrorFilled);
    return filled.Bool();
}

bool EmptyFpMirror() { return relata::PGEXEC(nullptr, kEmptyMirror); }

}  // namespace vido
