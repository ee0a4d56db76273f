#pragma once
// The device-article mirror fp_artikli as the settings dialog sees it: the rows belong to
// the device they were programmed into, so another model, port, address or folder makes
// them wrong.

namespace vido {

// Whether the mirror holds any row; false also when the statement failed.
bool FpMirrorFilled();

// Deletes every row; false when the statement failed (the database library has shown why).
bool EmptyFpMirror();

}  // namespace vido
