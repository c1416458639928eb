/*
 * VantrelUpdate.dll: the update library for 32-bit Windows desktop
 * applications (Windows 7 or later).
 *
 * Load the library with LoadLibrary, or link an import library:
 * libVantrelUpdate.dll.a with MinGW, VantrelUpdate.lib with MSVC. A host
 * also links ole32 and oleaut32, for the VARIANT and BSTR functions. Every
 * function and every callback uses the __stdcall convention (WINAPI); the
 * exports carry plain, undecorated names.
 *
 * VARIANTs passed by value belong to the called function from the call on:
 * it clears them before it returns, also when it refuses their type. The
 * caller must not clear or reuse such a VARIANT afterwards: the BSTR it
 * held is freed. In C, fill a plain VARIANT and hand it over:
 *
 *     VARIANT url;
 *     VariantInit(&url);
 *     url.vt = VT_BSTR;
 *     url.bstrVal = SysAllocString(L"https://example.com/manifest.xml");
 *     Update_Init(url, version);    (no VariantClear(&url) after it)
 *
 * In C++, never pass a wrapper that clears itself (_variant_t, CComVariant)
 * as it stands: it is copied bit for bit, and its destructor frees the BSTR
 * a second time. Pass a detached copy:
 *
 *     Update_SetLanguage(_variant_t(L"1031").Detach());
 *
 *     VARIANT language;
 *     VariantInit(&language);
 *     CComVariant(L"1031").Detach(&language);
 *     Update_SetLanguage(language);
 *
 * A VARIANT that a callback receives by value is a copy made for the call,
 * which the library does not clear afterwards: it is the host's. Clear it
 * (VariantClear) before the callback returns, or take it over (a wrapper's
 * Attach) and let the wrapper clear it; left alone, its BSTR leaks.
 *
 * Texts are VT_BSTR, flags VT_BOOL, numbers VT_INT. Update_GetVisibleButtons
 * and Update_GetWhenCheckForUpdate give VT_I4, which the setters refuse: set
 * vt to VT_INT before such a value goes back to its setter (intVal and lVal
 * are the same 32 bits).
 *
 * Callbacks receive the context given when they were registered as their
 * last argument and run on the thread that meets the event (a worker thread
 * of the library, or the caller's thread when the caller started the work).
 * No function needs COM initialised on the calling thread: where one uses
 * COM it initialises it for the call, and a thread already in the
 * multithreaded apartment stays in it. Work on a worker thread of the
 * library keeps the library loaded until it ends.
 *
 * Each function is described in the same order: what it does, then
 *   Arguments: each argument, with its VARIANT type;
 *   Result:    what it returns, and what it fills in;
 *   Ownership: who owns what it receives and what it hands back;
 *   Thread:    where it runs, and where its work and callbacks run.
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
    CHOICE_UPDATE_NOW = 0,       /* download with the progress dialog, install now */
    CHOICE_NEXT_LAUNCH = 1,      /* download without a dialog, install at the next launch */
    CHOICE_REMIND_LATER = 2,
    CHOICE_SKIP = 3,             /* skip this version */
    /* The former name of CHOICE_NEXT_LAUNCH. */
    CHOICE_INSTALL_NEXT_LAUNCH = CHOICE_NEXT_LAUNCH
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
   VARIANT is the host's: VariantClear it (see above). */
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
   (ERROR_INTERNET_TIMEOUT). A link with a control character or longer than
   2,083 characters is refused before connecting with 12005
   (ERROR_INTERNET_INVALID_URL), one that is neither http nor https with
   12006. The manifest, the page and the download follow at most 10
   redirects (12156, ERROR_HTTP_REDIRECT_FAILED, for the eleventh), never
   from https to http (12040, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR), nor to
   another scheme (12006). Never 0. A transfer that the library ends on
   purpose (stopping its work, Cancel in the progress dialog) is not
   reported. Update_Install reports its own codes (see there). */
typedef void(WINAPI* VantrelOnError)(DWORD code, void* context);

/* A download has been written completely: its full path (VT_BSTR) and
   whether it ran without the progress dialog (VT_BOOL). Both VARIANTs are
   the host's: VariantClear the path (see above). */
typedef void(WINAPI* VantrelOnDownloadComplete)(VARIANT path, VARIANT silent, void* context);

/* Callback slots. One slot per event; a later call replaces the slot's
   function and context together.
   Arguments: callback, the function (NULL empties the slot); context, any
   value, handed back to the function as its last argument.
   Result: none.
   Ownership: the context stays the host's; the library never looks at it.
   Thread: any; the function runs on the thread that meets the event, which
   each function below names. */
VANTREL_API void WINAPI Set_OnCloseApplication(VantrelOnCloseApplication callback, void* context);
VANTREL_API void WINAPI Set_OnUpdatesAvailable(VantrelOnUpdatesAvailable callback, void* context);
VANTREL_API void WINAPI Set_OnNoUpdatesAvailable(VantrelOnNoUpdatesAvailable callback, void* context);
VANTREL_API void WINAPI Set_OnUserChoice(VantrelOnUserChoice callback, void* context);
VANTREL_API void WINAPI Set_OnError(VantrelOnError callback, void* context);
VANTREL_API void WINAPI Set_OnDownloadComplete(VantrelOnDownloadComplete callback, void* context);

/* Accepted for compatibility; does nothing.
   Arguments: unused, ignored.
   Result: none.
   Ownership: nothing is kept.
   Thread: any. */
VANTREL_API void WINAPI Set_OnRunInstall(void* unused);

/* Lifecycle. */

/* The host's first call: loads Settings.xml (missing or broken: defaults
   and a new user id) and settles what the last run left.
   Arguments: url, the manifest URL (VT_BSTR); version, the installed
   version (VT_BSTR; "" for the product version of the host executable).
   Result: -1 for arguments of another type, 1 when an installation
   prepared in the last run was handed to the installer launcher (the host
   should exit now; OnCloseApplication is not called), 0 otherwise - also
   when the prepared installer is not trusted or the launcher could not be
   started, and for a URL that cannot be fetched (without http:// or
   https://, without a host name, with a port that is not a number from 1
   to 65535): it is kept, and its first fetch reports 12006
   (ERROR_INTERNET_UNRECOGNIZED_SCHEME) or 12005 (ERROR_INTERNET_INVALID_URL)
   through OnError. The prepared installation is tried once: its flag is
   cleared in Settings.xml first, and nothing is handed over when that
   cannot be saved. For a host executable with a valid signature, a
   prepared installer of another publisher is refused as Update_Install
   refuses it (the result is then 0).
   Ownership: both VARIANTs are cleared by the call: the caller must not
   clear or reuse them afterwards.
   Thread: the caller's, which it blocks while it reads the file and, with
   a prepared installation, checks the installer's and the host's
   signatures. */
VANTREL_API int WINAPI Update_Init(VARIANT url, VARIANT version);

/* The host's last call before it unloads the library: stops all work, then
   writes Settings.xml. Stopping means: nothing new starts meanwhile; an open
   silent-update dialog is answered with install on next launch and an open
   new-version dialog ends as remind me later; the schedule is stopped; the
   manifest fetch, the download and the statistics request are broken off
   without a report; the library's message boxes are ended; its worker
   threads are waited for: the scheduled check, the manual check, the
   download (whose thread closes its progress dialog; for a download held
   in a network call, the stop closes it, within 2 s more) and the
   statistics thread each at most 2 s, in this order, then the others at
   most 2 s together; the parent window is let go of, and last the schedule is
   stopped again, so that no timer is left armed. A worker that does not
   end in time (one still inside a host callback, or in a network call the
   platform cannot interrupt) keeps the library loaded until it ends, and
   calls no callback, shows nothing and changes no setting on the way. A
   check waiting in OnUserChoice then has its answer dropped. From then on
   until the next Update_Init the library starts no worker thread and arms
   no timer: a check, download, statistics request or schedule asked for
   meanwhile does not start.
   Arguments: none.
   Result: the HRESULT of the write (S_OK once it is saved).
   Ownership: nothing is handed over.
   Thread: the caller's; may be called from inside a callback, whose thread
   is then not waited for. */
VANTREL_API HRESULT WINAPI Update_Close(void);

/* Skipped versions: the versions the user chose to skip, kept in
   SkippedVersions.xml in the library's data folder, in the order they were
   added. */

/* Appends a version as it stands; duplicates are kept.
   Arguments: version (VT_BSTR; a NULL BSTR is the empty text).
   Result: true when it was stored; false for another VARIANT type (nothing
   stored) and when it could not be (the file is busy, not readable, not
   writable, or is not a skipped-versions file): the file is then left as
   it was. A file that does not parse is replaced by one holding just this
   version (what it held is lost); a busy one never is.
   Ownership: the VARIANT is cleared in every case: the caller must not
   clear or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_AddLostOfSkippedVersions(VARIANT version);

/* Hands the stored versions, in file order, to *list.
   Arguments: list, the address of the caller's SAFEARRAY pointer (NULL:
   nothing happens). With *list NULL: a new one-dimensional VT_BSTR array
   with the versions at indexes 0 to n-1, unlocked. With *list pointing to
   the caller's own one-dimensional VT_BSTR array: the versions are
   appended after its last element (its lower bound is kept); any other
   array, or one that cannot grow (locked, fixed size), is left unchanged.
   Result: none. When there are no versions, or the file cannot be read,
   *list is left exactly as it was (NULL stays NULL).
   Ownership: the array, new or grown, is the caller's: SafeArrayDestroy it.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetLostOfSkippedVersions(SAFEARRAY** list);

/* Empties the list of skipped versions.
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_ClearLostOfSkippedVersions(void);

/* Usage statistics: tag/value records kept in Statistics.xml in the data
   folder until they are sent to the update server. */

/* Stores one record (tags need not be unique).
   Arguments: tag and value (both VT_BSTR; either may be empty).
   Result: true when the record was written; false for another VARIANT
   type, and when the file is busy, not readable, not writable, or is not a
   statistics file (it is then left as it was; a file that does not parse
   is replaced by one holding just this record).
   Ownership: both VARIANTs are cleared in every case: the caller must not
   clear or reuse them afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Stats_Add(VARIANT tag, VARIANT value);

/* Removes every stored record.
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Stats_Clear(void);

/* Sends the stored records to the manifest's statistic_link (whatever
   isSendStats says), in GET requests whose target stays within 8,000
   bytes, one after the other, in the store's order. Each query carries the
   user id and as many records as fit, percent-encoded as UTF-8; a tag
   stored more than once is sent as "tag[]=" in every request. Only a 2xx
   answer removes records, and only that request's: records stored
   meanwhile stay for the next send. Any other status ends the send and
   keeps its records and the later ones; 400 to 599 and connection failures
   are reported through OnError (see there), other statuses (a redirect is
   not followed) are not. A removal that cannot be saved is reported once
   with the save's code; the records the server has are then not sent again
   while the library stays loaded. Nothing is sent when no record is
   stored, the manifest has no statistic_link, or another send is still
   under way.
   Arguments: none.
   Result: none; the call returns at once.
   Ownership: nothing is handed over.
   Thread: the send, and its OnError, run on a worker thread of the
   library, which keeps the library loaded until the send ends. */
VANTREL_API void WINAPI Stats_Send(void);

/* The anonymous user id sent with the statistics.
   Arguments: none.
   Result: a VT_BSTR; before Update_Init the empty text.
   Ownership: the caller's: VariantClear it.
   Thread: the caller's; any thread. */
VANTREL_API VARIANT WINAPI Stats_UserID(void);

/* Manifest access. Nothing is cached: every call fetches anew. Failures of
   the fetch (unreachable server, HTTP status 400 to 599, a body shorter than
   its Content-Length, ...) are reported through OnError on the caller's
   thread, which the fetch blocks until it ends or times out. */

/* The manifest's raw bytes.
   Arguments: bufSize, the size of buf in bytes; buf, a buffer or NULL.
   Copies at most bufSize - 1 bytes of the body followed by a zero byte;
   with NULL or bufSize <= 0 nothing is written.
   Result: the body's length + 1 (Update_GetXml(0, NULL) asks for the size
   needed; a result above bufSize means the copy was cut), 0 on failure.
   Ownership: buf stays the caller's.
   Thread: the caller's. */
VANTREL_API int WINAPI Update_GetXml(int bufSize, char* buf);

/* The value of a manifest tag: the element directly under the root
   "Vantrel", or under its section L<lang> for the configured language when
   that holds it. A manifest that does not parse is reported through OnError
   as 1610.
   Arguments: tagName (VT_BSTR): a plain XML name (letters, digits, '_',
   '-', '.', not starting with a digit); others are refused without a
   fetch. value: the caller's VARIANT, passed empty (it is overwritten, not
   cleared); NULL is refused.
   Result: non-zero when *value received the value; 0 when the tag is
   missing or the fetch failed (*value untouched).
   Ownership: tagName is cleared by the call (the caller must not clear or
   reuse it afterwards); *value, normally a VT_BSTR, is the caller's to
   clear.
   Thread: the caller's. */
VANTREL_API VantrelBool WINAPI Update_GetXmlTag(VARIANT tagName, VARIANT* value);

/* The what's-new page named by the manifest's what_is_new_link, decoded
   from UTF-8 whatever character set it declares. The response must carry a
   Content-Length (without one, OnError gets 12150).
   Arguments: html, the caller's VARIANT, passed empty (it is overwritten,
   not cleared).
   Result: non-zero when *html received the page as a VT_BSTR; 0 otherwise
   (*html untouched).
   Ownership: *html is the caller's to clear.
   Thread: the caller's. */
VANTREL_API VantrelBool WINAPI Update_GetHTML(VARIANT* html);

/* Download. */

/* Downloads an installer. The file takes the link's last part (after its
   last "/") as its name, made unique in the folder as name(0).ext,
   name(1).ext, ...; an existing file is never overwritten. It is created
   once the server has answered with a Content-Length, which it must send.
   OnDownloadComplete then receives the file's full path once exactly the
   announced number of bytes has been written, with silent VARIANT_TRUE
   when no dialog was shown; a failure is reported through OnError instead:
   the fetch's codes (12005 for a link with a control character or longer
   than 2,083 characters, 12006, 12040, 12156: see OnError), 123 for a link
   whose last part is not a plain file name (checked first; nothing is
   requested then), a system code when the file cannot be
   created or written, 12150 for a response without a Content-Length, 12031
   for a body that ends early. A cancelled download reports nothing. A file
   that was not completed is left as far as it was written and is never
   reported.
   Arguments: url, the download link (VT_BSTR, http or https); destFolder,
   the folder to write into (VT_BSTR; "" for the temporary folder; a
   relative one is taken from the current folder at the call; it is not
   created); showProgress, non-zero to show the library's progress
   dialog, whose Cancel breaks the download off.
   Result: true when the download was started; false for arguments of
   another type and while another download is being prepared or runs (also
   from inside OnDownloadComplete).
   Ownership: both VARIANTs are cleared in every case (the caller must not
   clear or reuse them afterwards); the file is the host's.
   Thread: returns at once; the download, OnDownloadComplete and OnError
   run on a worker thread of the library, the progress dialog on another;
   they keep the library loaded until they end. */
VANTREL_API VantrelBool WINAPI Update_DownloadV2(VARIANT url, VARIANT destFolder, VantrelBool showProgress);

/* Installation. */

/* Installs a downloaded update once the host has exited. The installer
   must carry a valid Authenticode signature whose chain ends in a trusted
   root and whose signer is meant for code signing. When the host
   executable carries such a signature too, an installer signed by another
   publisher (the two signers' encoded subject names differ) is refused
   with 0x800B0004 (TRUST_E_SUBJECT_NOT_TRUSTED), here and by the
   launcher's own last check. Then the library starts
   its installer launcher, which waits for this process to end, runs the
   installer and shows a progress window unless HowToInstall2 in the
   Settings.xml saved last is 1; the skipped versions are cleared when the
   settings' isEraseSkippedVer is set; and OnCloseApplication is called:
   the host is to exit. When nothing was started (the installer is missing
   or not trusted, the launcher cannot be written or started), OnError
   receives the reason (a Win32 code or the trust provider's HRESULT, such
   as 0x800B0100 for an unsigned file), the skipped versions stay and
   OnCloseApplication is not called. Settings.xml is not written here.
   Arguments: installerPath, the installer's full path (VT_BSTR);
   installerParams, its command-line parameters (VT_BSTR, passed to the
   installer unchanged). Arguments of another type: nothing happens.
   Result: none.
   Ownership: both VARIANTs are cleared by the call (the caller must not
   clear or reuse them afterwards); the installer file is left where it is.
   Thread: the caller's, on which OnError and OnCloseApplication run. */
VANTREL_API void WINAPI Update_Install(VARIANT installerPath, VARIANT installerParams);

/* Checks. */

/* Checks for an update now. While the installer launcher started last
   still runs it shows the box "installer running" instead, and while an
   installation waits for the next launch the box "update ready" (both as
   for Update_Check). The check fetches the manifest once and reads all its
   tags from that one document. It ends without a callback when the fetch
   fails (reported through OnError) or a tag it needs is missing
   (product_name, current_version, minimum_version, the installer
   parameters, download_link). An offered current_version that is not newer
   than the installed one: OnNoUpdatesAvailable. Otherwise
   OnUpdatesAvailable, and when the host answers zero the library takes the
   installer parameters (install_params when the installed version is below
   minimum_version or HowToInstallGUI is set, else silent_install_params)
   and asks for the user's choice as Update_ShowUpdateDlg does, then acts on
   it:
     CHOICE_UPDATE_NOW: downloads the installer with the progress dialog,
       writes Settings.xml and installs it as Update_Install does (the host
       is told to exit);
     CHOICE_NEXT_LAUNCH: downloads it without a dialog; Update_Close
       saves that, and the next Update_Init hands it to the launcher;
     CHOICE_REMIND_LATER: stops the schedule and sets a reminder that the
       next Update_Init resolves (with CHECK_NO, or a frequency outside
       CHECK_ON_LAUNCH..CHECK_MONTHLY, by checking again at once);
     CHOICE_SKIP: adds the version to the skipped versions;
     anything else: nothing is chosen.
   A download that fails or is cancelled installs and prepares nothing.
   Choices 0 and 1 stop the schedule for Daily, Weekly and Monthly; every
   choice stores the next check time for the frequency (skip also arms the
   timer for it). While a check or a download already runs, the check shows
   the box "The update is already in progress" (owned by the parent window)
   and ends.
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's for the refusal boxes, modal on it; the check runs
   on a worker thread of the library and the call returns at once. The
   check's callbacks (OnUserChoice and OnCloseApplication included) run on
   that worker; OnDownloadComplete and a download's OnError on the
   download's. */
VANTREL_API void WINAPI Update_CheckManual(void);

/* Asks for the user's choice for the offered update and returns it. With
   OnUserChoice registered the callback answers and the page is not shown;
   without it the library's new-version dialog asks, modal on the calling
   thread and owned by the window given with Update_SetParentWnd.
   Arguments: whatIsNewUrl, the what's-new page (VT_BSTR; "" for the
   manifest's what_is_new_link, without which nobody is asked).
   Result: a VantrelChoice. From OnUserChoice, the value the callback left
   in *choice (preset CHOICE_NONE), returned as it stands (the checks act
   on values outside CHOICE_NONE..CHOICE_SKIP as CHOICE_NONE). From the
   dialog, its choice button, or CHOICE_REMIND_LATER when it is closed
   otherwise, ended by Update_Close, or cannot be created. CHOICE_NONE for
   another VARIANT type, without a what_is_new_link, and at once while
   another new-version dialog is up.
   Ownership: the VARIANT is cleared in every case: the caller must not
   clear or reuse it afterwards.
   Thread: the caller's, which it blocks until the choice is made;
   OnUserChoice runs on it. */
VANTREL_API int WINAPI Update_ShowUpdateDlg(VARIANT whatIsNewUrl);

/* Check schedule. The next check time (UTC) and the check frequency are
   kept in the settings; the schedule turns them into a one-shot timer of
   this process on a worker thread of the library, which starts the
   scheduled check once when it fires. The checks store the following next
   check time. Update_Close stops the schedule. The message boxes below are
   modal on the calling thread, owned by its active window, with the product
   name as caption, in the settings language. A waiting timer keeps the
   library loaded until it fires or is stopped (Update_TimerStop,
   Update_Close). */

/* Call once at each launch, after Update_Init. When an update is downloaded
   and waits for the next launch, shows the box "update ready" and arms
   nothing. With CHECK_NO nothing happens; with any other frequency the
   schedule is armed as Update_TimerStart does (a next check time in the
   past, or none stored yet, is due at once).
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's, which the box holds until it is closed; the timer
   waits on the library's thread. */
VANTREL_API void WINAPI Update_Check(void);

/* Arms the timer for the stored next check time, whatever the frequency; a
   time that is no valid date is due now. An arming that still waits is
   stopped first, so only one ever waits. While the installer launcher
   started last still runs, shows the box "installer running" instead and
   arms nothing.
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's, which the box holds until it is closed; the timer
   waits on the library's thread. */
VANTREL_API void WINAPI Update_TimerStart(void);

/* Stops the schedule: the waiting timer ends without a check. Harmless when
   nothing is armed.
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's; returns once the timer's thread has ended (at most
   about 2 s). */
VANTREL_API void WINAPI Update_TimerStop(void);

/* Settings. They change the settings in memory only; Settings.xml is
   written by Update_Close. Setters take their VARIANT by value and clear it
   on every path; they return true when the value was stored, false (nothing
   stored) for another VARIANT type: texts VT_BSTR, flags VT_BOOL (any
   non-zero boolVal is true), numbers VT_INT (not VT_I4, which the number
   getters give). Texts that
   Settings.xml could not carry (control characters other than tab, CR and
   LF; U+FFFE, U+FFFF; unpaired surrogates) are refused with false. Getters
   take a pointer to the caller's VARIANT (NULL: nothing happens) and fill it
   with a value the caller owns: a text getter clears it first (VT_BSTR, a
   new copy the caller clears), a flag or number getter clears it only when
   it holds another type (VT_BOOL with VARIANT_TRUE or VARIANT_FALSE; VT_I4).
   Every one of them runs on the caller's thread, any thread, and returns at
   once. */

/* Resets every preference (frequency, language, proxy, flags, visible
   buttons, product name) to its default and makes a new anonymous user id.
   An installation prepared for the next launch stays as it was prepared.
   Stops nothing, arms nothing.
   Arguments: none.
   Result: 0 (-1 only when memory runs out).
   Ownership: nothing is handed over.
   Thread: the caller's; any thread. */
VANTREL_API int WINAPI Update_SetDefault(void);

/* The language of the library's texts and of the manifest section.
   Arguments: language, a LANGID as decimal text (VT_BSTR), such as "1031";
   "" for English.
   Result: true when stored (see above).
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetLanguage(VARIANT language);

/* The configured language.
   Arguments: language, the caller's VARIANT.
   Result: none; *language receives a VT_BSTR, the text as it was set (""
   for English).
   Ownership: the text is the caller's to clear.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetLanguage(VARIANT* language);

/* The proxy through which the update server is reached. The password is
   kept in Settings.xml protected for the current user.
   Arguments: type, a VantrelProxyType; ip (the proxy's host), port
   (decimal digits), login and password, each VT_BSTR.
   Result: true when stored; false, and nothing stored, for a type outside
   PROXY_NONE..PROXY_SOCKS4 or a VARIANT of another type.
   Ownership: the four VARIANTs are cleared by the call: the caller must not
   clear or reuse them afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetProxy(int type, VARIANT ip, VARIANT port, VARIANT login,
                                               VARIANT password);

/* The proxy as stored.
   Arguments: the caller's int and four VARIANTs; all five are needed (any
   NULL: nothing happens).
   Result: none; *type receives a VantrelProxyType, the others VT_BSTR
   copies of ip, port, login and password.
   Ownership: the four texts are the caller's to clear.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetProxy(int* type, VARIANT* ip, VARIANT* port, VARIANT* login,
                                        VARIANT* password);

/* Whether the checks send the stored statistics.
   Arguments: send (VT_BOOL).
   Result: true when stored.
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetSendStats(VARIANT send);

/* Whether the checks send the stored statistics.
   Arguments: send, the caller's VARIANT.
   Result: none; *send receives a VT_BOOL.
   Ownership: the caller's.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetSendStats(VARIANT* send);

/* The check frequency, a VantrelCheckFrequency. Setting it first stops all
   work as Update_Close does (and so lets go of the parent window), then
   stores the frequency and, unless an installation waits for the next
   launch or a reminder is pending, stores the next check time for it (now,
   or now plus 1, 7 or 30 days) and arms the timer for Daily, Weekly and
   Monthly.
   Arguments: frequency (VT_INT, not the VT_I4 that
   Update_GetWhenCheckForUpdate gives; any value is stored).
   Result: true when stored; false for another VARIANT type (nothing is
   stopped or stored).
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's, which it blocks while the work stops (as
   Update_Close does). */
VANTREL_API VantrelBool WINAPI Update_SetWhenCheckForUpdate(VARIANT frequency);

/* The check frequency.
   Arguments: frequency, the caller's VARIANT.
   Result: none; *frequency receives a VantrelCheckFrequency as VT_I4 (not
   the VT_INT that Update_SetWhenCheckForUpdate takes).
   Ownership: the caller's.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetWhenCheckForUpdate(VARIANT* frequency);

/* The host window that becomes the parent of the library's dialogs.
   Arguments: window, a window of the host.
   Result: true when taken; NULL: false, and the window given before stays.
   Ownership: the window stays the host's: the library never destroys or
   changes it, and lets go of it when work is stopped (Update_Close).
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetParentWnd(HWND window);

/* Whether the skipped versions are cleared when an installer is started.
   Arguments: erase (VT_BOOL).
   Result: true when stored.
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetEraseSkippedVer(VARIANT erase);

/* Whether the skipped versions are cleared when an installer is started.
   Arguments: erase, the caller's VARIANT.
   Result: none; *erase receives a VT_BOOL.
   Ownership: the caller's.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetEraseSkippedVer(VARIANT* erase);

/* Automatic download: the scheduled check downloads an update whose major
   version did not rise without asking, then offers to install it.
   Arguments: autoDownload (VT_BOOL).
   Result: true when stored.
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetIsShowWhatIsNewDlg(VARIANT autoDownload);

/* Automatic download (see Update_SetIsShowWhatIsNewDlg).
   Arguments: autoDownload, the caller's VARIANT.
   Result: none; *autoDownload receives a VT_BOOL.
   Ownership: the caller's.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetIsShowWhatIsNewDlg(VARIANT* autoDownload);

/* Always install with the installation wizard, even minor updates.
   Arguments: alwaysWizard (VT_BOOL).
   Result: true when stored.
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetHowToInstall(VARIANT alwaysWizard);

/* Always install with the installation wizard (see Update_SetHowToInstall).
   Arguments: alwaysWizard, the caller's VARIANT.
   Result: none; *alwaysWizard receives a VT_BOOL.
   Ownership: the caller's.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetHowToInstall(VARIANT* alwaysWizard);

/* The buttons of the silent-update dialog, a bit mask: 1 relaunch and
   install, 2 install on next launch, 8 skip this update; 0 and 15 show all
   three. Any value is stored.
   Arguments: buttons (VT_INT, not the VT_I4 that Update_GetVisibleButtons
   gives).
   Result: true when stored.
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetVisibleButtons(VARIANT buttons);

/* The buttons of the silent-update dialog (see Update_SetVisibleButtons).
   Arguments: buttons, the caller's VARIANT.
   Result: none; *buttons receives the mask as VT_I4 (not the VT_INT that
   Update_SetVisibleButtons takes).
   Ownership: the caller's.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetVisibleButtons(VARIANT* buttons);

/* The product's name: the caption of the library's message boxes and the
   launcher's window title. A check replaces it with the manifest's
   product_name when that is not empty.
   Arguments: name (VT_BSTR, taken up to its first null character).
   Result: true when stored.
   Ownership: the VARIANT is cleared by the call: the caller must not clear
   or reuse it afterwards.
   Thread: the caller's; any thread. */
VANTREL_API VantrelBool WINAPI Update_SetProductName(VARIANT name);

/* The schedule as stored.
   Arguments: when and next, the caller's VARIANTs, passed empty (both are
   overwritten, not cleared); either may be NULL.
   Result: none; *when receives the check frequency as VT_INT (as
   Update_SetWhenCheckForUpdate takes it), *next the
   next check time in local time (the daylight-saving rule of that date) as
   a VT_BSTR "hour:minute:second day/month/year" without leading zeros,
   such as "9:5:0 7/3/2026"; a time that was never stored reads
   "0:0:0 0/0/0".
   Ownership: the text in *next is the caller's to clear.
   Thread: the caller's; any thread. */
VANTREL_API void WINAPI Update_GetTimer(VARIANT* when, VARIANT* next);

/* The library's settings dialog, in the settings language: check
   frequency, automatic download, installation wizard and proxy (the
   password masked). OK, or Enter outside the Cancel button, stores what
   it shows into the settings in memory (a text Settings.xml could not carry
   is not stored); Cancel, Esc and the close box store nothing. When a new
   check frequency was saved, running work is stopped as by Update_Close
   (the parent window is let go of) and the schedule is armed for that
   frequency. Returns at once, showing nothing, while the dialog is already
   open or Update_Close runs. Settings.xml is written by Update_Close.
   Saved after Update_Close (the dialog still open on one thread while
   another closed the library), it stores into memory only and stops and
   arms nothing: only a later Update_Close writes the change, and an
   Update_Init before that reads Settings.xml anew, so the change is lost.
   Arguments: none.
   Result: none.
   Ownership: nothing is handed over.
   Thread: the caller's, modally: the call returns when the dialog has
   ended. Its owner is the window given with Update_SetParentWnd, or, when
   none is attached, the calling thread's active window; the owner is
   disabled while the dialog runs. */
VANTREL_API void WINAPI Update_ShowConfigDlg(void);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_UPDATE_H */
