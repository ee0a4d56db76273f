/*
 * Sends a printout to a slip printer over a parallel or a serial port. The path is chosen by
 * whether the connection kind occurs within "LPT" or "COM". Both paths convert the UTF-8 text to
 * code page 852 before sending.
 */
#include "vido/fiscal/nonfiscal/nfports.h"

#include "platform/parallel/parallel.h"
#include "platform/serial/serial.h"
#include "runtime/codepage.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/filehelpers.h"

namespace vido {

namespace {

bool PartOf(const std::string& kind, const char* text) {
    // rt::At looks for the kind inside the fixed text, so "LPT" and "LP" both count as parallel.
    return !kind.empty() && rt::At(kind, text) > 0;
}

std::string ReportFile() {
    std::string folder = SysApp ? SysApp->Get("Path").ToText() : std::string();
    // A slash is added only when missing; with an empty Path, report.txt is taken relative to the
    // working directory.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "report.txt";
}

}  // namespace

bool NfParallelKind(const std::string& kind) { return PartOf(kind, "LPT"); }
bool NfSerialKind(const std::string& kind) { return PartOf(kind, "COM"); }

void NfSendParallel(const std::string& data, int port) {
    const std::string file = ReportFile();
    // The old report is deleted first, and the copy to the port runs only when the save succeeded,
    // so a failed write never resends an earlier printout.
    FILEDELETE(file);
    if (FILESAVE(file, rt::Utf8ToCp852(data))) platform::parallel::CopyFileToLpt(file, port);
}

void NfSendSerial(const std::string& data, int port, int speed, bool noHandshake) {
    using namespace platform::serial;
    // Only a port opened here is ours to set up and close: a failed open may mean a
    // driver holds it.
    if (!COM_OPEN(port)) return;
    COM_INIT(port, speed, "N", 8, 1);
    if (noHandshake) {
        COM_HARD(port, false);
        COM_SOFT(port, false);
    }
    COM_READMODE(port, 2, 100);
    COM_SENDMODE(port, 1);
    // Pending input and output are dropped before the send, so nothing left over from an earlier
    // job goes out with this one.
    COM_FLUSH(port);
    COM_SFLUSH(port);
    COM_SEND(port, rt::Utf8ToCp852(data));
    COM_CLOSE(port);
}

}  // namespace vido
