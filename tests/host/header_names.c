/*
 * Every name the public header gives a host, under the names it documents.
 * header_standards.sh compiles this as C and C++ of every standard a host
 * may use; built as a program linked with the import library and run, it
 * shows that every function the header declares binds to an export of the
 * DLL (a different argument size would not link, a missing name not load).
 */
#include "include/VantrelUpdate.h"

/* The codes are part of the interface: their values never change. */
typedef char choice_none[CHOICE_NONE == -1 ? 1 : -1];
typedef char choice_update_now[CHOICE_UPDATE_NOW == 0 ? 1 : -1];
typedef char choice_next_launch[CHOICE_NEXT_LAUNCH == 1 ? 1 : -1];
typedef char choice_next_launch_alias[CHOICE_INSTALL_NEXT_LAUNCH == CHOICE_NEXT_LAUNCH ? 1 : -1];
typedef char choice_remind_later[CHOICE_REMIND_LATER == 2 ? 1 : -1];
typedef char choice_skip[CHOICE_SKIP == 3 ? 1 : -1];
typedef char check_no[CHECK_NO == 0 ? 1 : -1];
typedef char check_on_launch[CHECK_ON_LAUNCH == 1 ? 1 : -1];
typedef char check_daily[CHECK_DAILY == 2 ? 1 : -1];
typedef char check_weekly[CHECK_WEEKLY == 3 ? 1 : -1];
typedef char check_monthly[CHECK_MONTHLY == 4 ? 1 : -1];
typedef char proxy_none[PROXY_NONE == 0 ? 1 : -1];
typedef char proxy_http[PROXY_HTTP == 1 ? 1 : -1];
typedef char proxy_https[PROXY_HTTPS == 2 ? 1 : -1];
typedef char proxy_socks4[PROXY_SOCKS4 == 3 ? 1 : -1];
typedef char one_byte_bool[sizeof(VantrelBool) == 1 ? 1 : -1];

/* void (*)(void) takes any function without a warning of C++'s. */
typedef void (*AnyFunction)(void);

static int bound;

static void Uses(AnyFunction function)
{
    if (function)
        ++bound;
}

#define USES(name) Uses((AnyFunction)name)

static int UseEveryExport(void)
{
    enum VantrelChoice choice = CHOICE_NEXT_LAUNCH;
    enum VantrelCheckFrequency frequency = CHECK_DAILY;
    enum VantrelProxyType proxy = PROXY_HTTPS;
    VantrelOnCloseApplication onClose = 0;
    VantrelOnUpdatesAvailable onAvailable = 0;
    VantrelOnNoUpdatesAvailable onNone = 0;
    VantrelOnUserChoice onChoice = 0;
    VantrelOnError onError = 0;
    VantrelOnDownloadComplete onComplete = 0;
    (void)choice;
    (void)frequency;
    (void)proxy;
    (void)onClose;
    (void)onAvailable;
    (void)onNone;
    (void)onChoice;
    (void)onError;
    (void)onComplete;

    USES(Set_OnCloseApplication);
    USES(Set_OnUpdatesAvailable);
    USES(Set_OnNoUpdatesAvailable);
    USES(Set_OnUserChoice);
    USES(Set_OnError);
    USES(Set_OnDownloadComplete);
    USES(Set_OnRunInstall);
    USES(Update_Init);
    USES(Update_Close);
    USES(Update_AddLostOfSkippedVersions);
    USES(Update_GetLostOfSkippedVersions);
    USES(Update_ClearLostOfSkippedVersions);
    USES(Stats_Add);
    USES(Stats_Clear);
    USES(Stats_Send);
    USES(Stats_UserID);
    USES(Update_GetXml);
    USES(Update_GetXmlTag);
    USES(Update_GetHTML);
    USES(Update_DownloadV2);
    USES(Update_Install);
    USES(Update_CheckManual);
    USES(Update_ShowUpdateDlg);
    USES(Update_Check);
    USES(Update_TimerStart);
    USES(Update_TimerStop);
    USES(Update_SetDefault);
    USES(Update_SetLanguage);
    USES(Update_GetLanguage);
    USES(Update_SetProxy);
    USES(Update_GetProxy);
    USES(Update_SetSendStats);
    USES(Update_GetSendStats);
    USES(Update_SetWhenCheckForUpdate);
    USES(Update_GetWhenCheckForUpdate);
    USES(Update_SetParentWnd);
    USES(Update_SetEraseSkippedVer);
    USES(Update_GetEraseSkippedVer);
    USES(Update_SetIsShowWhatIsNewDlg);
    USES(Update_GetIsShowWhatIsNewDlg);
    USES(Update_SetHowToInstall);
    USES(Update_GetHowToInstall);
    USES(Update_SetVisibleButtons);
    USES(Update_GetVisibleButtons);
    USES(Update_SetProductName);
    USES(Update_GetTimer);
    USES(Update_ShowConfigDlg);
    return bound;
}

int main(void)
{
    return UseEveryExport() == 47 ? 0 : 1;
}
