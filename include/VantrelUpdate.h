/*
 * VantrelUpdate.dll: the update library for Windows desktop applications.
 *
 * Load the library with LoadLibrary, or link the import library
 * libVantrelUpdate.dll.a. Every function and every callback uses the
 * __stdcall convention (WINAPI); the exports carry plain, undecorated names.
 *
 * VARIANTs passed by value belong to the called function, which clears them
 * before it returns, also when it refuses their type. Texts are VT_BSTR,
 * flags VT_BOOL, numbers VT_INT. Callbacks receive the context given when
 * they were registered as their last argument and run on the thread that
 * meets the event (a worker thread of the library, or the caller's thread
 * when the caller started the work).
 */
#ifndef VANTREL_UPDATE_H
#define VANTREL_UPDATE_H

#include <windows.h>
#include <oaidl.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef VANTREL_BUILDING_LIBRARY
#define VANTREL_API
#else
#define VANTREL_API __declspec(dllimport)
#endif

/* One-byte boolean results (C++ bool); only the low byte counts. */
typedef unsigned char VantrelBool;

/* The user's choice for an offered update. */
enum VantrelChoice {
    CHOICE_NONE = -1,            /* nothing chosen */
    CHOICE_UPDATE_NOW = 0,
    CHOICE_INSTALL_NEXT_LAUNCH = 1,
    CHOICE_REMIND_LATER = 2,
    CHOICE_SKIP = 3
};

/* How often the library checks for updates. */
enum VantrelCheckFrequency {
    CHECK_NO = 0,                /* no scheduled check */
    CHECK_ON_LAUNCH = 1,
    CHECK_DAILY = 2,
    CHECK_WEEKLY = 3,
    CHECK_MONTHLY = 4
};

/* How the update server is reached. */
enum VantrelProxyType {
    PROXY_NONE = 0,              /* direct connection */
    PROXY_HTTP = 1,
    PROXY_HTTPS = 2,
    PROXY_SOCKS4 = 3
};

/* Callbacks. */

/* The host is to exit now, so that the installer launcher can run the
   installer. Called by Update_Install on its caller's thread. */
typedef void(WINAPI* VantrelOnCloseApplication)(void* context);

/* A newer version (VT_BSTR) is offered. Return non-zero to handle the update
   yourself (the check ends), zero to let the library ask the user. The
   VARIANT is a copy made for the call. */
typedef VantrelBool(WINAPI* VantrelOnUpdatesAvailable)(VARIANT newVersion, void* context);

/* The offered version is not newer than the installed one. */
typedef void(WINAPI* VantrelOnNoUpdatesAvailable)(void* context);

/* Asks for the user's choice instead of the library's own dialog: set
   *choice (preset to CHOICE_NONE) to a VantrelChoice. */
typedef void(WINAPI* VantrelOnUserChoice)(int* choice, void* context);

/* Something failed, on the thread that met it. A fetch reports a WinINet or
   system error code, an HTTP status from 400 to 599, or 1610 for a manifest
   that does not parse. Every failure of a fetch that was not ended on
   purpose is reported, whatever its code: 12017 and 12030 as well (a
   time-out may arrive as 12030), a failure without a code as 12004
   (ERROR_INTERNET_INTERNAL_ERROR), and a fetch of the manifest, the
   what's-new page or the statistics still unfinished after 60 s as 12002
   (ERROR_INTERNET_TIMEOUT). Never 0. A transfer that the library ends on
   purpose (stopping its work, Cancel in the progress dialog) is not
   reported. Update_Install reports its own codes (see there). */
typedef void(WINAPI* VantrelOnError)(DWORD code, void* context);

/* A download has been written completely: its full path (VT_BSTR) and
   whether it ran without the progress dialog (VT_BOOL). */
typedef void(WINAPI* VantrelOnDownloadComplete)(VARIANT path, VARIANT silent, void* context);

/* Each Set_On* stores the function and its context; NULL empties the slot. */
VANTREL_API void WINAPI Set_OnCloseApplication(VantrelOnCloseApplication callback, void* context);
VANTREL_API void WINAPI Set_OnUpdatesAvailable(VantrelOnUpdatesAvailable callback, void* context);
VANTREL_API void WINAPI Set_OnNoUpdatesAvailable(VantrelOnNoUpdatesAvailable callback, void* context);
VANTREL_API void WINAPI Set_OnUserChoice(VantrelOnUserChoice callback, void* context);
VANTREL_API void WINAPI Set_OnError(VantrelOnError callback, void* context);
VANTREL_API void WINAPI Set_OnDownloadComplete(VantrelOnDownloadComplete callback, void* context);
/* Accepted for compatibility; does nothing. */
VANTREL_API void WINAPI Set_OnRunInstall(void* unused);

/* Lifecycle. */

/* The host's first call. url: the manifest URL (VT_BSTR); version: the
   installed version (VT_BSTR; "" for the product version of the host
   executable). Loads Settings.xml (missing or broken: defaults and a new
   user id) and settles what the last run left. Returns -1 for arguments of
   another type, 1 when an installation prepared in the last run was handed
   to the installer launcher (the host should exit now; OnCloseApplication
   is not called), 0 otherwise - also when the prepared installer is not
   trusted or the launcher could not be started, and for a URL that cannot
   be fetched (without http:// or https://, without a host name, with a port
   that is not a number from 1 to 65535): it is kept, and its first fetch reports
   12006 (ERROR_INTERNET_UNRECOGNIZED_SCHEME) or 12005
   (ERROR_INTERNET_INVALID_URL) through OnError. The prepared installation is tried once: its flag is cleared in
   Settings.xml first, and nothing is handed over when that cannot be
   saved. */
VANTREL_API int WINAPI Update_Init(VARIANT url, VARIANT version);

/* The host's last call before it unloads the library: stops running work
   and writes Settings.xml. Returns the HRESULT of that write. */
VANTREL_API HRESULT WINAPI Update_Close(void);

/* Skipped versions: the versions the user chose to skip, kept in
   SkippedVersions.xml in the library's data folder, in the order they were
   added. COM need not be initialised on the calling thread. */

/* Appends version (VT_BSTR; a NULL BSTR is the empty text) as it stands;
   duplicates are kept. Returns false for another VARIANT type (nothing
   stored) and when the version could not be stored (the file is busy, not
   readable, not writable, or is not a skipped-versions file); the file is
   then left as it was. The VARIANT is cleared in every case. */
VANTREL_API VantrelBool WINAPI Update_AddLostOfSkippedVersions(VARIANT version);

/* Hands the stored versions, in file order, to *list (list must not be NULL;
   nothing happens then). With *list NULL: a new one-dimensional VT_BSTR array
   with the versions at indexes 0 to n-1, unlocked, which the caller destroys
   with SafeArrayDestroy. With *list pointing to the caller's own
   one-dimensional VT_BSTR array: the versions are appended after its last
   element (its lower bound is kept); any other array, or one that cannot
   grow (locked, fixed size), is left unchanged. When there are no versions,
   or the file cannot be read, *list is left exactly as it was (NULL stays
   NULL). */
VANTREL_API void WINAPI Update_GetLostOfSkippedVersions(SAFEARRAY** list);

/* Empties the list of skipped versions. */
VANTREL_API void WINAPI Update_ClearLostOfSkippedVersions(void);

/* Usage statistics: tag/value records kept in Statistics.xml in the data
   folder until they are sent to the update server. COM need not be
   initialised on the calling thread. */

/* Stores one record: tag and value (both VT_BSTR; either may be empty; tags
   need not be unique). Returns true when the record was written; false for
   another VARIANT type, and when the file is busy, not readable, not
   writable, or is not a statistics file (it is then left as it was; a file
   that does not parse is replaced by one holding just this record). Both
   VARIANTs are cleared in every case. */
VANTREL_API VantrelBool WINAPI Stats_Add(VARIANT tag, VARIANT value);

/* Removes every stored record. */
VANTREL_API void WINAPI Stats_Clear(void);

/* Sends the stored records to the manifest's statistic_link in one GET, on a
   worker thread of the library, and returns at once (whatever isSendStats
   says). The query carries the user id and every record, percent-encoded as
   UTF-8. Only a 2xx answer removes records, and only those that were sent:
   records stored meanwhile stay for the next send. Any other status (a
   redirect is not followed) keeps every record and is reported through
   OnError with the status number, as are connection failures, on that
   thread. Nothing is sent when no record is stored, the manifest has no
   statistic_link, or another send is still under way. */
VANTREL_API void WINAPI Stats_Send(void);

/* The anonymous user id sent with the statistics, as a VT_BSTR that belongs
   to the caller (VariantClear it). Before Update_Init it is the empty text. */
VANTREL_API VARIANT WINAPI Stats_UserID(void);

/* Manifest access. Nothing is cached: every call fetches anew. Failures of
   the fetch (unreachable server, HTTP status 400 to 599, a body shorter than
   its Content-Length, ...) are reported through OnError on the caller's
   thread. */

/* The manifest's raw bytes. buf: a buffer of bufSize bytes owned by the
   caller, or NULL. Copies at most bufSize - 1 bytes of the body followed by
   a zero byte; with NULL or bufSize <= 0 nothing is written. Returns the
   body's length + 1 (Update_GetXml(0, NULL) asks for the size needed; a
   result above bufSize means the copy was cut), 0 on failure. */
VANTREL_API int WINAPI Update_GetXml(int bufSize, char* buf);

/* The value of the manifest tag tagName (VT_BSTR, cleared by the call): the
   element directly under the root "Vantrel", or under its section L<lang>
   for the configured language when that holds it. Tag names must be plain
   XML names (letters, digits, '_', '-', '.', not starting with a digit);
   others are refused without a fetch. On success *value (pass it empty: it
   is overwritten, not cleared) receives the value, normally a VT_BSTR the
   caller clears, and the result is non-zero; 0 when the tag is missing or
   the fetch failed (*value untouched). A manifest that does not parse is
   reported through OnError as 1610. */
VANTREL_API VantrelBool WINAPI Update_GetXmlTag(VARIANT tagName, VARIANT* value);

/* The what's-new page named by the manifest's what_is_new_link, decoded
   from UTF-8 whatever character set it declares. The response must carry a
   Content-Length (without one, OnError gets 12150). On success *html (pass
   it empty: it is overwritten, not cleared) receives a VT_BSTR the caller
   clears, and the result is non-zero; 0 otherwise (*html untouched). */
VANTREL_API VantrelBool WINAPI Update_GetHTML(VARIANT* html);

/* Installation. */

/* Installs a downloaded update once the host has exited. installerPath: the
   installer's full path (VT_BSTR); installerParams: its command-line
   parameters (VT_BSTR, passed to the installer unchanged). The installer
   must carry a valid Authenticode signature whose chain ends in a trusted
   root and whose signer is meant for code signing. Then the library starts
   its installer launcher, which waits for this process to end, runs the
   installer and shows a progress window unless HowToInstall2 in the
   Settings.xml saved last is 1; the skipped versions are cleared when the
   settings' isEraseSkippedVer is set; and OnCloseApplication is called on
   the caller's thread: the host is to exit. When nothing was started (the
   installer is missing or not trusted, the launcher cannot be written or
   started), OnError receives the reason (a Win32 code or the trust
   provider's HRESULT, such as 0x800B0100 for an unsigned file), the
   skipped versions stay and OnCloseApplication is not called. Arguments of
   another type: nothing happens. Settings.xml is not written here. */
VANTREL_API void WINAPI Update_Install(VARIANT installerPath, VARIANT installerParams);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_UPDATE_H */
