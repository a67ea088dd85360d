// SPDX-License-Identifier: MIT
#include "engine/errortexts.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/pathbytes.h"

namespace {

// One row of the description table: a result code and its Norwegian text as a UTF-16 literal, so
// the letters Æ, Ø and Å need no encoding step.
struct Entry {
    int code;
    const char16_t* text;
};

// Codes 107 to 149 and 163 to 199 have no description; their text is the
// code itself and is filled in below.
constexpr Entry kEntries[] = {
    {0, u"Ok."},
    {1, u"FEIL FUNKSJONSNUMMER"},
    {2, u"FINNER IKKE FILEN"},
    {3, u"FINNER IKKE MAPPEN"},
    {4, u"FOR MANGE FILER ÅPNE"},
    {5, u"IKKE TILGANG TIL"},
    {6, u"FEIL FILHÅNDTERING"},
    {7, u"OMRÅDE ØDELAGT"},
    {8, u"IKKE NOK INTERNMINNE"},
    {9, u"UGYLDIG BLOKK"},
    {10, u"FEIL I SYSTEMINFORMASJON"},
    {11, u"FEIL FORMAT"},
    {12, u"UGYLDIG TILGANG TIL FIL"},
    {13, u"UGYLDIG DATA"},
    {14, u"UDOKUMENTERT DOS FEIL, 0Eh"},
    {15, u"STASJONEN ER IKKE GYLDIG"},
    {16, u"KAN IKKE ENDRE/SLETTE DETTE OMRÅDET"},
    {17, u"IKKE SAMME STASJON"},
    {18, u"INGEN FLERE FILER"},
    {19, u"DISKETTEN ER SKRIVEBESKYTTET"},
    {20, u"UDOKUMENTERT UNIT"},
    {21, u"STASJONEN ER IKKE KLAR"},
    {22, u"FEIL KOMMANDO"},
    {23, u"CRC FEIL"},
    {24, u"FEIL LENGDE"},
    {25, u"SØKEFEIL PÅ DISK"},
    {26, u"IKKE EN DOS DISK"},
    {27, u"FINNER IKKE SEKTOR PÅ DISK"},
    {28, u"SKRIVEREN ER TOM FOR PAPIR"},
    {29, u"SKRIVEFEIL"},
    {30, u"LESEFEIL"},
    {31, u"GENERELL DOS-FEIL"},
    {32, u"SHARING VIOLATION"},
    {33, u"LOCK VIOLATION"},
    {34, u"FEIL DISK"},
    {35, u"FCB IKKE TILGJENGELIG"},
    {36, u"SHAREING BUFFER EXCEEDED"},
    {37, u"CODE PAGE MISMATCHED"},
    {38, u"HANDLE EOF"},
    {39, u"DISK FULL"},
    {40, u"UDOKUMENTERT DOS FEIL, 28h"},
    {41, u"UDOKUMENTERT DOS FEIL, 29h"},
    {42, u"UDOKUMENTERT DOS FEIL, 2Ah"},
    {43, u"UDOKUMENTERT DOS FEIL, 2Bh"},
    {44, u"UDOKUMENTERT DOS FEIL, 2Ch"},
    {45, u"UDOKUMENTERT DOS FEIL, 2Dh"},
    {46, u"UDOKUMENTERT DOS FEIL, 2Eh"},
    {47, u"UDOKUMENTERT DOS FEIL, 2Fh"},
    {48, u"UDOKUMENTERT DOS FEIL, 30h"},
    {49, u"UDOKUMENTERT DOS FEIL, 31h"},
    {50, u"FEILEN HAR INGEN SUPPORT"},
    {51, u"REM NOT LIST"},
    {52, u"DOBBELT NAVN"},
    {53, u"FINNER IKKE ADRESSEN PÅ NETTVERKET"},
    {54, u"NETTVERK MIDLERTIDIG OPPTATT"},
    {55, u"DEVICE NOT EXIST"},
    {56, u"FOR MANGE KOMMANDOER"},
    {57, u"HARDWARE FEIL PÅ KORTET"},
    {58, u"DÅRLIG ELLER INGEN RESPONS PÅ NETTET"},
    {59, u"UVENTET FEIL PÅ NETTET"},
    {60, u"FEIL PÅ KORT PÅ DEN ANDRE MASKINEN"},
    {61, u"SKRIVERKØEN ER FULL"},
    {62, u"NO SPOOL SPACE"},
    {63, u"UTSKRIFT AVBRUTT"},
    {64, u"NAVN PÅ NETT ER SLETTET"},
    {65, u"INGEN ADGANG TIL NETT"},
    {66, u"BAD DEVICE TYPE"},
    {67, u"FEIL NAVN PÅ NETTET (EKS. DELT OMRÅDE PÅ EN PC)"},
    {68, u"FOR MANGE NAVN"},
    {69, u"FOR MANGE SESJONER"},
    {70, u"SHARING PAUSED"},
    {71, u"FORESPØRSEL IKKE AKSEPTERT"},
    {72, u"REDIR PAUSED"},
    {73, u"UDOKUMENTERT DOSFEIL, 49h"},
    {74, u"UDOKUMENTERT DOSFEIL, 4Ah"},
    {75, u"UDOKUMENTERT DOSFEIL, 4Bh"},
    {76, u"UDOKUMENTERT DOSFEIL, 4Ch"},
    {77, u"UDOKUMENTERT DOSFEIL, 4Dh"},
    {78, u"UDOKUMENTERT DOSFEIL, 4Eh"},
    {79, u"UDOKUMENTERT DOSFEIL, 4Fh"},
    {80, u"FINNES"},
    {81, u"DUPLIKAT FCB"},
    {82, u"KAN IKKE LAGE"},
    {83, u"FAIL ON INT 24h"},
    {84, u"OUT OF STRUCTURES"},
    {85, u"ALLEREDE TILORDNET"},
    {86, u"UGYLDIG PASSORD"},
    {87, u"UGYLDIG PARAMETER"},
    {88, u"SKRIVEFEIL TIL NETT"},
    {89, u"UDOKUMENTERT DOS FEIL, 59h"},
    {90, u"SYSTEM KOMPONENTER IKKE HENTET"},
    {91, u"UDOKUMENTERT DOSFEIL, 61h"},
    {92, u"UDOKUMENTERT DOSFEIL, 62h"},
    {93, u"UDOKUMENTERT DOSFEIL, 63h"},
    {94, u"UDOKUMENTERT DOSFEIL, 64h"},
    {95, u"UDOKUMENTERT DOSFEIL, 65h"},
    {96, u"UDOKUMENTERT DOSFEIL, 66h"},
    {97, u"UDOKUMENTERT DOSFEIL, 67h"},
    {98, u"UDOKUMENTERT DOSFEIL, 68h"},
    {99, u"UDOKUMENTERT DOSFEIL, 69h"},
    {100, u"LESEFEIL I FRA DISK"},
    {101, u"SKRIVEFEIL TIL DISK, ELLER DISK FULL"},
    {102, u"FILEN ER IKKE TILORDNET FILVARIABEL"},
    {103, u"FILEN ER IKKE ÅPEN"},
    {104, u"FILEN ER IKKE ÅPEN FOR INNDATA"},
    {105, u"FILEN ER IKKE ÅPEN FOR UTDATA"},
    {106, u"FEIL I DET NUMERISKE FORMAT"},
    {150, u"DISKETTEN ER SKRIVEBESKYTTET"},
    {151, u"UKJENT UNIT"},
    {152, u"STASJONEN ER IKKE KLAR"},
    {153, u"UKJENT KOMMANDO"},
    {154, u"CRC FEIL I DATA"},
    {155, u"BAD DRIVE REQUEST STRUCTURE LENGTH"},
    {156, u"SØKEFEIL PÅ DISK"},
    {157, u"UKJENT MEDIA TYPE"},
    {158, u"FINNER IKKE SEKTOR PÅ DISK"},
    {159, u"SKRIVER ER TOM FOR PAPIR"},
    {160, u"SKRIVEFEIL TIL UTGANG"},
    {161, u"LESEFEIL"},
    {162, u"MASKINVARE FEIL"},
    {200, u"DIVISJON MED NULL IKKE TILLATT"},
    {201, u"VARIABEL UTENFOR GRENSEVERDI"},
    {202, u"OVERFLYT I STAKK"},
    {203, u"IKKE NOK INTERNMINNE TILGJENGELIG"},
    {204, u"UGYLDIG PEKER OPERASJON"},
    {205, u"OVERFLYT I TALL, FOR STORT TALL"},
    {206, u"UNDERFLYT I MATTEPROSESSOR"},
    {207, u"UGYLDIG REGNEOPERASJON"},
    {208, u"OVERLAGRING ER IKKE KLARGJORT"},
    {209, u"LESEFEIL I FRA OVERLAGRINGSFIL"},
    {210, u"OBJEKTET ER IKKE INITIALISERT"},
    {211, u"FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE"},
    {212, u"STREM REGISTRATION ERROR"},
    {213, u"COLLECTION INDEX OUT OF RANGE"},
    {214, u"COLLECTION OVERFLOW ERROR"},
    {215, u"REGNEFEIL, OVERFLYT"},
    {216, u"GENERELL BESKYTTELSE FEIL"},
};

// Builds the list so that an item's index is its code: first every code from 0 to kIoErrorCount -
// 1 gets its own number as text, then each row of kEntries overwrites its slot. Code 120, for
// example, has no row and keeps the text "120", while code 2 gets its description. Each row's code
// must lie within 0 to 216. Of two rows with one code, the later one wins.
QStringList buildTable()
{
    QStringList table;
    // One slot per code, so the appends below never reallocate.
    table.reserve(kIoErrorCount);
    // The placeholders are what make table[e.code] a valid index in the next loop; without them
    // the list would be empty and every assignment would be out of range.
    for (int i = 0; i < kIoErrorCount; ++i)
        table << QString::number(i);
    // Only codes with a row are touched, so the gaps 107 to 149 and 163 to 199 keep their numbers.
    for (const Entry& e : kEntries)
        table[e.code] = QString::fromUtf16(e.text);
    return table;
}

}  // namespace

// Built once, on the first call, as a function-local static: the language makes that first
// initialisation thread-safe. Every later call returns a reference to the same list, which lives
// until the program ends.
const QStringList& IoErrorTexts()
{
    static const QStringList table = buildTable();
    return table;
}

QString IoErrorText(int code)
{
    // QStringList::at is undefined out of range, so codes outside the table, such as -1 or 217,
    // give an empty string instead.
    if (code < 0 || code >= kIoErrorCount)
        return {};
    return IoErrorTexts().at(code);
}

// Known errno values map to short Norwegian phrases, with several codes sharing one phrase.
// Anything else falls through to the system's own text.
QString IoReasonText(int err, bool networkMount)
{
    switch (err) {
    // Empty for no error, so IoFailureText leaves out the ": reason" tail.
    case 0: return {};
    case ENOSPC: return QStringLiteral("disken er full");
    case EDQUOT: return QStringLiteral("kvoten er brukt opp");
    case EACCES:
    case EPERM: return QStringLiteral("ingen tilgang");
    case ENOENT: return QStringLiteral("finnes ikke");
    case ENOTDIR: return QStringLiteral("en del av banen er ikke en mappe");
    case EISDIR: return QStringLiteral("er en mappe");
    case ELOOP: return QStringLiteral("er en symbolsk lenke");
    case EROFS: return QStringLiteral("skrivebeskyttet filsystem");
    // Only EIO changes wording with the mount type: on a network or FUSE mount an I/O error
    // usually means the server side went away.
    case EIO:
        return networkMount ? QStringLiteral("serveren svarer ikke eller er borte (inn-/utdatafeil)")
                            : QStringLiteral("inn-/utdatafeil");
    case EREMOTEIO: return QStringLiteral("inn-/utdatafeil på serveren");
    case ENAMETOOLONG: return QStringLiteral("navnet er for langt");
    case EMFILE: return QStringLiteral("programmet har for mange åpne filer");
    case ENFILE: return QStringLiteral("systemet har for mange åpne filer");
    case ENOTCONN: return QStringLiteral("forbindelsen til serveren er brutt");
    case ESTALE: return QStringLiteral("serveren kjenner ikke lenger filen");
    case EHOSTDOWN: return QStringLiteral("serveren svarer ikke");
    case EHOSTUNREACH: return QStringLiteral("serveren kan ikke nås");
    case ETIMEDOUT: return QStringLiteral("serveren svarte ikke i tide");
    case ECONNRESET: return QStringLiteral("serveren brøt forbindelsen");
    case ECONNABORTED: return QStringLiteral("forbindelsen til serveren ble avbrutt");
    case ECONNREFUSED: return QStringLiteral("serveren avviste forbindelsen");
    case ENETUNREACH: return QStringLiteral("nettverket kan ikke nås");
    case ENETDOWN: return QStringLiteral("nettverket er nede");
    case EOPNOTSUPP: return QStringLiteral("filsystemet støtter ikke operasjonen");
    case EINVAL: return QStringLiteral("filsystemet godtar ikke forespørselen");
    case EEXIST: return QStringLiteral("finnes fra før");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("er i bruk");
    case EFBIG: return QStringLiteral("filen er for stor");
    case ENXIO:
    case ENODEV: return QStringLiteral("enheten finnes ikke");
    case ENOMEM: return QStringLiteral("ikke nok minne");
    case EBADF: return QStringLiteral("ugyldig filreferanse");
    case EAGAIN: return QStringLiteral("midlertidig utilgjengelig");
    case EINTR: return QStringLiteral("avbrutt av et signal");
    default: break;
    }
    // Large enough for the system texts; the text may not end up in buf at all.
    char buf[256];
    // The GNU strerror_r: its text, in the buffer or a constant.
    const char* text = ::strerror_r(err, buf, sizeof buf);
    // The C library's text is in the locale's encoding, not necessarily UTF-8.
    return QString::fromLocal8Bit(text);
}

// An exact, case-sensitive match against the list, or any FUSE subtype. "fuse.sshfs" is true
// through the prefix, while "fuseblk" and "NFS" are false.
bool IsNetworkFileSystem(const QString& fsType)
{
    static const QStringList kNetwork = {QStringLiteral("cifs"),  QStringLiteral("smb3"), QStringLiteral("smbfs"),
                                         QStringLiteral("nfs"),   QStringLiteral("nfs4"), QStringLiteral("9p"),
                                         QStringLiteral("ceph"),  QStringLiteral("afs"),  QStringLiteral("glusterfs"),
                                         QStringLiteral("lustre"), QStringLiteral("beegfs"), QStringLiteral("fuse")};
    return kNetwork.contains(fsType) || fsType.startsWith(QLatin1String("fuse."));
}

// Shapes one sentence from the operation, the quoted path and a reason. f.reason, when given, is
// used instead of the errno text.
QString IoFailureText(const platform::IoFailure& f, const QString& fsType)
{
    using platform::IoOp;
    // No failure recorded: empty, so the caller shows no second line.
    if (!f.any())
        return {};
    // An empty path is shown as the root, "/", and every path is set in «» quotes after pathText
    // has made it printable.
    const QString name = u'«' + platform::pathText(f.path.isEmpty() ? QStringLiteral("/") : f.path) + u'»';
    // Two folder failures read better as plain statements than as "Bruk av mappen … mislyktes".
    // ENOENT with a reason of its own falls through to the general form, so that reason is not
    // lost.
    if (f.op == IoOp::Folder) {
        if (f.err == ENOTDIR)
            return f.reason.isEmpty() ? name + QStringLiteral(" er ikke en mappe")
                                      : name + QStringLiteral(" er ikke en mappe, men ") + f.reason;
        if (f.err == ENOENT && f.reason.isEmpty())
            return QStringLiteral("Mappen ") + name + QStringLiteral(" finnes ikke");
    }
    // Stays empty for IoOp::None, so the line then starts with the quoted name.
    QString what;
    switch (f.op) {
    case IoOp::Create: what = QStringLiteral("Oppretting av "); break;
    case IoOp::Open: what = QStringLiteral("Åpning av "); break;
    case IoOp::Write: what = QStringLiteral("Skriving til "); break;
    case IoOp::Read: what = QStringLiteral("Lesing av "); break;
    case IoOp::Close: what = QStringLiteral("Lukking av "); break;
    case IoOp::Delete: what = QStringLiteral("Sletting av "); break;
    case IoOp::Folder: what = QStringLiteral("Bruk av mappen "); break;
    case IoOp::None: break;
    }
    // The network check only matters for EIO, where IoReasonText picks the server wording.
    const QString reason = !f.reason.isEmpty() ? f.reason : IoReasonText(f.err, IsNetworkFileSystem(fsType));
    QString line = what + name + QStringLiteral(" mislyktes");
    // With err 0 and no reason, the line ends at "mislyktes". With op None and path "/x", for
    // example, it reads "«/x» mislyktes".
    if (!reason.isEmpty())
        line += QStringLiteral(": ") + reason;
    return line;
}
