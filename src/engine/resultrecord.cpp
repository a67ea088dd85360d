// SPDX-License-Identifier: MIT
#include "engine/resultrecord.h"

#include "engine/errortexts.h"
#include "platform/clock.h"

ResultRecord makeResultRecord(const EngineState& st, const QString& fileSystem)
{
    const RunDetail& d = st.detail;
    ResultRecord r;
    r.start = platform::fromDateTime(st.starttid);
    r.target = st.TestTarget;
    r.fileSystem = fileSystem;
    r.config = st.config;
    r.readBack = d.readBack;
    r.options = d.options;
    r.errorCode = st.IoStatus;
    // A positive IoStatus marks a failed run, as failed() reads it; the record then keeps only its
    // setup and error text, with every rate and time left at zero.
    if (r.errorCode > 0) {
        r.errorText = IoErrorText(r.errorCode);
        return r;  // a failed run measured nothing worth a figure
    }
    r.rateKBs = st.LastRate;
    r.writeMBs = megabytesPerSecond(d.bytesWritten, d.writeSeconds);
    // megabytesPerSecond gives 0 when no time was spent, so a run without read-back (readSeconds
    // 0) records readMBs 0; 50,000,000 bytes in 2 s give 25.
    r.readMBs = megabytesPerSecond(d.bytesRead, d.readSeconds);
    r.fileOpSeconds = d.fileOpSeconds;
    r.totalSeconds = d.totalSeconds;
    return r;
}
