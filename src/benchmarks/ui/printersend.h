// SPDX-License-Identifier: MIT
#pragma once
// The printer speed test's send: 2^P megabytes of the 16 characters
// "Dette er en test", split into J jobs, each job one open, write, close of
// the port (or, for a printer, the same text as one print job).
#include <QString>
#include <cstdint>
#include <string>

class QPrinter;

constexpr char kPrintPiece[] = "Dette er en test";
constexpr int kPrintPieceSize = 16;
constexpr int64_t kPiecesPerMegabyte = 65536;  // 1048576 bytes

struct PrintAmount {
    int jobs = 1;                // J = 2^(PageTrack - 1)
    int64_t megabytes = 2;       // 2^P
    int64_t writesPerJob = 0;    // 2^P * (65536 / J)
    int64_t totalBytes = 0;      // 2^P * 1048576
};

// The amount for track bar positions 1..16 (values outside are clamped).
PrintAmount printAmount(int printTrack, int pageTrack);
// "2 MB utskrift" ... "65536 MB utskrift".
QString printAmountText(int printTrack);
// "fordelt på 1 jobber" ... "fordelt på 32768 jobber".
QString jobCountText(int pageTrack);

struct SendResult {
    int code = 0;          // DOS code, 0 for success
    std::string device;    // device of the port
};

// Sends `amount` to the port `portName`, one write call per 16-character
// piece; stops at the first error (the port is closed then too).
SendResult sendToPort(const QString& portName, const PrintAmount& amount);

// Prints the same text as one job on `printer`: lines of five pieces.
// False when the printer cannot be started.
bool sendToPrinter(QPrinter& printer, const PrintAmount& amount);
