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

/* A fetch failed: a WinINet or system error code, an HTTP status from 400 to
   599, or 1610 for a manifest that does not parse. Never 0, 12017 or 12030;
   aborted transfers are not reported. */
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
   another type or a URL that cannot be used, 1 when an installation
   prepared in the last run was handed to the installer launcher (the host
   should exit now; OnCloseApplication is not called), 0 otherwise - also
   when the prepared installer is not trusted or the launcher could not be
   started. The prepared installation is tried once: its flag is cleared in
   Settings.xml first, and nothing is handed over when that cannot be
   saved. */
VANTREL_API int WINAPI Update_Init(VARIANT url, VARIANT version);

/* The host's last call before it unloads the library: stops all work, then
   writes Settings.xml and returns the HRESULT of that write. Stopping means:
   nothing new starts meanwhile; the schedule is stopped; the manifest fetch,
   the download and the statistics request are broken off without a report;
   the library's message boxes are ended; its worker threads are waited for,
   at most about 2 s in all; the parent window is let go of. A worker that
   does not end in time (one still inside a host callback, or in a network
   call the platform cannot interrupt) keeps the library loaded until it
   ends, and calls no callback, shows nothing and changes no setting on the
   way. A check waiting in OnUserChoice then has its answer dropped. May be
   called from inside a callback; that callback's thread is not waited
   for. */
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

/* Download. */

/* Downloads an installer on a worker thread of the library and returns at
   once. url: the download link (VT_BSTR, http or https); destFolder: the
   folder to write into (VT_BSTR; "" for the temporary folder; it is not
   created); showProgress: non-zero to show the library's progress dialog,
   whose Cancel breaks the download off. The file takes the link's last
   part (after its last "/") as its name, made unique in the folder as
   name(0).ext, name(1).ext, ...; an existing file is never overwritten. It
   is created once the server has answered with a Content-Length, which it
   must send. Returns true when the download was started; false for
   arguments of another type and while another download is being prepared
   or runs (also from inside OnDownloadComplete); both VARIANTs are cleared
   in every case. On that thread, OnDownloadComplete then receives the
   file's full path once exactly the announced number of bytes has been
   written, with silent VARIANT_TRUE when no dialog was shown; a failure is
   reported through OnError instead: the fetch's codes, 123 for a link
   whose last part is not a plain file name (nothing is requested then), a
   system code when the file cannot be created or written, 12150 for a
   response without a Content-Length, 12031 for a body that ends early. A
   cancelled download reports nothing. A file that was not completed is
   left as far as it was written and is never reported. */
VANTREL_API VantrelBool WINAPI Update_DownloadV2(VARIANT url, VARIANT destFolder, VantrelBool showProgress);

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

/* Checks. */

/* Checks for an update now, on a worker thread of the library, and returns
   at once. While the installer launcher started last still runs it shows
   the box "installer running" instead, and while an installation waits for
   the next launch the box "update ready" (both modal on the calling thread,
   as for Update_Check). The check fetches the manifest once and reads all
   its tags from that document. It ends without a callback when the fetch
   fails (reported through OnError) or a tag it needs is missing
   (product_name, current_version, minimum_version, the installer
   parameters, download_link). When the offered current_version is not newer
   than the installed one: OnNoUpdatesAvailable. Otherwise
   OnUpdatesAvailable, and when the host answers zero the library chooses
   the installer parameters (install_params when the installed version is
   below minimum_version or HowToInstallGUI is set, else
   silent_install_params) and asks for the user's choice as
   Update_ShowUpdateDlg does, then acts on it:
     CHOICE_UPDATE_NOW: downloads the installer with the progress dialog,
       writes Settings.xml and installs it as Update_Install does
       (OnCloseApplication on the check's thread: the host is to exit);
     CHOICE_INSTALL_NEXT_LAUNCH: downloads it without a dialog; Update_Close
       saves that, and the next Update_Init hands it to the launcher;
     CHOICE_REMIND_LATER: stops the schedule and sets a reminder that the
       next Update_Init resolves (with CHECK_NO, or a frequency outside
       CHECK_ON_LAUNCH..CHECK_MONTHLY, by checking again at once);
     CHOICE_SKIP: adds the version to the skipped versions;
     anything else: nothing is chosen.
   A download that fails or is cancelled installs and prepares nothing.
   Choices 0 and 1 stop the schedule for Daily, Weekly and Monthly; every
   choice stores the next check time for the frequency (skip also arms the
   timer for it). While a check or a download already runs, the check's
   thread shows the box "The update is already in progress" (owned by the
   parent window) and ends. */
VANTREL_API void WINAPI Update_CheckManual(void);

/* Asks for the user's choice for the offered update, on the calling thread,
   and returns it. whatIsNewUrl: the what's-new page (VT_BSTR; "" for the
   manifest's what_is_new_link, without which the result is CHOICE_NONE and
   nobody is asked). With OnUserChoice registered, the value the callback
   left in *choice (preset CHOICE_NONE), returned as it stands (the checks
   act on values outside CHOICE_NONE..CHOICE_SKIP as CHOICE_NONE); the page
   is then not shown. Without it the library's new-version dialog would ask:
   it is not part of the library yet, and the result is then
   CHOICE_REMIND_LATER, as for a dialog that cannot be created. Another
   VARIANT type: CHOICE_NONE. The VARIANT is cleared in every case. */
VANTREL_API int WINAPI Update_ShowUpdateDlg(VARIANT whatIsNewUrl);

/* Check schedule. The next check time (UTC) and the check frequency are
   kept in the settings; the schedule turns them into a one-shot timer of
   this process on a worker thread of the library, which starts the
   scheduled check once when it fires. The checks store the following next
   check time. Update_Close stops the schedule. The message boxes below are
   modal on the calling thread, owned by its active window, with the product
   name as caption, in the settings language. */

/* Call once at each launch, after Update_Init. When an update is downloaded
   and waits for the next launch, shows the box "update ready" and arms
   nothing. With CHECK_NO nothing happens; with any other frequency the
   schedule is armed as Update_TimerStart does (a next check time in the
   past, or none stored yet, is due at once). */
VANTREL_API void WINAPI Update_Check(void);

/* Arms the timer for the stored next check time, whatever the frequency; a
   time that is no valid date is due now. An arming that still waits is
   stopped first, so only one ever waits. While the installer launcher
   started last still runs, shows the box "installer running" instead and
   arms nothing. A waiting timer keeps the library loaded until it fires or
   is stopped (Update_TimerStop, Update_Close). */
VANTREL_API void WINAPI Update_TimerStart(void);

/* Stops the schedule: the waiting timer ends without a check, and the call
   returns once its thread has ended (at most about 2 s). Harmless when
   nothing is armed. */
VANTREL_API void WINAPI Update_TimerStop(void);

/* Settings. They change the settings in memory only; Settings.xml is
   written by Update_Close. Setters take their VARIANT by value and clear it
   on every path; they return true when the value was stored, false (nothing
   stored) for another VARIANT type: texts VT_BSTR, flags VT_BOOL (any
   non-zero boolVal is true), numbers VT_INT (not VT_I4). Texts that
   Settings.xml could not carry (control characters other than tab, CR and
   LF; U+FFFE, U+FFFF; unpaired surrogates) are refused with false. Getters
   take a pointer to the caller's VARIANT (NULL: nothing happens) and fill it
   with a value the caller owns: a text getter clears it first (VT_BSTR, a
   new copy the caller clears), a flag or number getter clears it only when
   it holds another type (VT_BOOL with VARIANT_TRUE or VARIANT_FALSE; VT_I4).
   Any thread may call them. */

/* Resets every preference (frequency, language, proxy, flags, visible
   buttons, product name) to its default and makes a new anonymous user id.
   Stops nothing, arms nothing. Returns 0. */
VANTREL_API int WINAPI Update_SetDefault(void);

/* The language of the library's texts and of the manifest section: a
   LANGID as decimal text (VT_BSTR), such as "1031"; "" for English. */
VANTREL_API VantrelBool WINAPI Update_SetLanguage(VARIANT language);
VANTREL_API void WINAPI Update_GetLanguage(VARIANT* language);

/* The proxy: type a VantrelProxyType; ip (the proxy's host), port (decimal
   digits), login and password are VT_BSTR. False, and nothing stored, for a
   type outside PROXY_NONE..PROXY_SOCKS4 or a VARIANT of another type. The
   password is kept in Settings.xml protected for the current user.
   Update_GetProxy needs all five pointers (any NULL: nothing happens) and
   gives the type and four VT_BSTR copies. */
VANTREL_API VantrelBool WINAPI Update_SetProxy(int type, VARIANT ip, VARIANT port, VARIANT login,
                                               VARIANT password);
VANTREL_API void WINAPI Update_GetProxy(int* type, VARIANT* ip, VARIANT* port, VARIANT* login,
                                        VARIANT* password);

/* Whether the checks send the stored statistics (VT_BOOL). */
VANTREL_API VantrelBool WINAPI Update_SetSendStats(VARIANT send);
VANTREL_API void WINAPI Update_GetSendStats(VARIANT* send);

/* The check frequency, a VantrelCheckFrequency (VT_INT in; any value is
   stored). Setting it first stops all work as Update_Close does (and so lets
   go of the parent window), then stores the frequency and, unless an
   installation waits for the next launch or a reminder is pending, stores
   the next check time for it (now, or now plus 1, 7 or 30 days) and arms
   the timer for Daily, Weekly and Monthly. Update_GetWhenCheckForUpdate
   gives VT_I4 (not VT_INT): change the type before passing it back. */
VANTREL_API VantrelBool WINAPI Update_SetWhenCheckForUpdate(VARIANT frequency);
VANTREL_API void WINAPI Update_GetWhenCheckForUpdate(VARIANT* frequency);

/* The host window that becomes the parent of the library's dialogs. The
   library never destroys or changes it; it lets go of it when work is
   stopped (Update_Close). NULL: false, and the window given before stays. */
VANTREL_API VantrelBool WINAPI Update_SetParentWnd(HWND window);

/* Whether the skipped versions are cleared when an installer is started
   (VT_BOOL). */
VANTREL_API VantrelBool WINAPI Update_SetEraseSkippedVer(VARIANT erase);
VANTREL_API void WINAPI Update_GetEraseSkippedVer(VARIANT* erase);

/* Automatic download (VT_BOOL): the scheduled check downloads an update
   whose major version did not rise without asking, then offers to install
   it. */
VANTREL_API VantrelBool WINAPI Update_SetIsShowWhatIsNewDlg(VARIANT autoDownload);
VANTREL_API void WINAPI Update_GetIsShowWhatIsNewDlg(VARIANT* autoDownload);

/* Always install with the installation wizard, even minor updates
   (VT_BOOL). */
VANTREL_API VantrelBool WINAPI Update_SetHowToInstall(VARIANT alwaysWizard);
VANTREL_API void WINAPI Update_GetHowToInstall(VARIANT* alwaysWizard);

/* The buttons of the silent-update dialog, a bit mask (VT_INT in, VT_I4
   out): 1 relaunch and install, 2 install on next launch, 8 skip this
   update; 0 and 15 show all three. Any value is stored. */
VANTREL_API VantrelBool WINAPI Update_SetVisibleButtons(VARIANT buttons);
VANTREL_API void WINAPI Update_GetVisibleButtons(VARIANT* buttons);

/* The product's name (VT_BSTR, taken up to its first null character): the
   caption of the library's message boxes and the launcher's window title.
   A check replaces it with the manifest's product_name when that is not
   empty. */
VANTREL_API VantrelBool WINAPI Update_SetProductName(VARIANT name);

/* The schedule: *when receives the check frequency as VT_INT, *next the
   next check time in local time (the daylight-saving rule of that date) as
   a VT_BSTR "hour:minute:second day/month/year" without leading zeros, such
   as "9:5:0 7/3/2026", which the caller clears; a time that was never
   stored reads "0:0:0 0/0/0". Both are overwritten, not cleared: pass them
   empty. Either may be NULL. */
VANTREL_API void WINAPI Update_GetTimer(VARIANT* when, VARIANT* next);

/* The library's settings dialog, in the settings language, modal on the
   calling thread: check frequency, automatic download, installation wizard
   and proxy. Its owner is the window given with Update_SetParentWnd, or,
   when none is attached, the calling thread's active window; the owner is
   disabled while the dialog runs. Save (or Enter) stores what is shown into
   the settings in memory; Cancel, Esc and the close box store nothing; a
   text Settings.xml could not carry is not stored. When a new check
   frequency was saved, running work is stopped as by Update_Close (the host
   window is let go of) and the schedule is armed for that frequency.
   Returns at once, showing nothing, while the dialog is already open. The
   call returns when the dialog has ended; Settings.xml is written by
   Update_Close. */
VANTREL_API void WINAPI Update_ShowConfigDlg(void);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_UPDATE_H */
