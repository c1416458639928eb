// Ids of the library's string table (resources/strings.rc) and of its
// pictures (resources/images/images.rc).
// Included by windres as well as by C++ code: plain #defines only.
// Texts are loaded in the configured language through LoadLocalizedString,
// which falls back to English; 16053 to 16055 exist in English only.
#pragma once

// New-version dialog.
#define IDS_NEWVER_UPDATE_NOW            16008
#define IDS_NEWVER_NEXT_LAUNCH           16009
#define IDS_NEWVER_REMIND_LATER          16010
#define IDS_NEWVER_SKIP                  16011

// Settings dialog.
#define IDS_SETTINGS_CAPTION             16012
#define IDS_SETTINGS_PROXY               16013
#define IDS_SETTINGS_IP                  16014
#define IDS_SETTINGS_PORT                16015

// Silent-update dialog.
#define IDS_SILENT_RELAUNCH_INSTALL      16016

// Proxy-type list items 0 to 3 of the settings dialog.
#define IDS_PROXY_TYPE_NONE              16017
#define IDS_PROXY_TYPE_HTTP              16018
#define IDS_PROXY_TYPE_HTTPS             16019
#define IDS_PROXY_TYPE_SOCKS4            16020

#define IDS_SETTINGS_LOGIN               16021
#define IDS_SETTINGS_PASSWORD            16022
#define IDS_SETTINGS_OK                  16023
#define IDS_SETTINGS_CANCEL              16024

// Check-frequency list items 0 to 4 of the settings dialog.
#define IDS_CHECK_NO                     16025
#define IDS_CHECK_ON_LAUNCH              16026
#define IDS_CHECK_DAILY                  16027
#define IDS_CHECK_WEEKLY                 16028
#define IDS_CHECK_MONTHLY                16029

#define IDS_SETTINGS_CHECK_FOR_UPDATES   16030
// 16031 and 16033 are the texts of the settings dialog's two hidden check
// boxes: loaded by id alone (the platform picks the language, with no English
// fallback) and never shown. Only Russian holds a finished text for them.
#define IDS_SETTINGS_SEND_STATS          16031
#define IDS_SETTINGS_AUTO_DOWNLOAD       16032
#define IDS_SETTINGS_ERASE_SKIPPED       16033
#define IDS_SETTINGS_ALWAYS_WIZARD       16034
#define IDS_SETTINGS_PROXY_GROUP         16035
#define IDS_SETTINGS_AUTH_GROUP          16036

#define IDS_MSG_INSTALLER_RUNNING        16037  // message box
#define IDS_PROGRESS_CANCEL              16038  // download-progress dialog
#define IDS_NEWVER_AUTO_DOWNLOAD         16039  // new-version dialog
#define IDS_MSG_UPDATE_READY             16040  // message box

#define IDS_SILENT_NEXT_LAUNCH           16041
#define IDS_SILENT_SKIP                  16042

// 16043 to 16045 and 16051 are kept in the table, but no code loads them.
#define IDS_NEWVER_BUILD_OF              16043
#define IDS_NEWVER_CURRENTLY_USING       16044
#define IDS_NEWVER_UPDATE_VERSION_NOW    16045

// Silent-update dialog. The headline and body parts carry their own leading
// and trailing blanks: the dialog joins them with the product name and the
// version without adding any.
#define IDS_SILENT_AUTO_DOWNLOAD         16046
#define IDS_SILENT_HEADLINE_START        16047
#define IDS_SILENT_HEADLINE_END          16048
#define IDS_PROGRESS_TEXT                16049  // download-progress dialog
#define IDS_SILENT_BODY                  16050

#define IDS_NEWVER_IS_AVAILABLE          16051

#define IDS_MSG_ALREADY_IN_PROGRESS      16052  // message box

// New-version dialog, English only (zero length in the other languages).
#define IDS_NEWVER_CAPTION               16053
#define IDS_NEWVER_HEADLINE              16054
#define IDS_NEWVER_QUESTION              16055

// The installer launcher (resource type "RT_EXE", language 1049).
#define IDR_PROXY_EXE                    16019
#define IDR_PROXY_EXE_LANGUAGE           1049

// Pictures, of the resource type "PNG" (their ids may equal string ids: the
// types keep them apart).
#define IDB_SILENT_PICTURE               16047  // silent-update dialog, 64 x 64
#define IDB_SIDE_PANEL_100               16050  // side picture for 100 %, 126 x 350
#define IDB_SIDE_PANEL_200               16051  // the same for 200 %, 252 x 700

// Dialog templates (resources/dialogs.rc) and the ids of their controls.
// Control ids belong to their dialog and may equal string ids.
#define IDD_DOWNLOAD_PROGRESS            16014
#define IDC_PROGRESS                     16011  // its progress bar
#define IDC_PROGRESS_TEXT                16055  // its text

// The silent-update dialog (resources/dialogs/silent_update.rc); its button
// ids are its results.
#define IDD_SILENT_UPDATE                16043
#define IDC_SILENT_HEADLINE              16052
#define IDC_SILENT_AUTO_DOWNLOAD         16043
#define IDC_RELAUNCH_AND_INSTALL         6
#define IDC_INSTALL_ON_NEXT_LAUNCH       7
#define IDC_SKIP_THIS_UPDATE             5
#define IDC_SILENT_BODY                  16054

// The new-version dialog (resources/dialogs/new_version.rc): the template
// holds no controls; the dialog makes these itself.
#define IDD_NEW_VERSION                  16049
#define IDC_BROWSER                      8
#define IDC_NEWVER_AUTO_DOWNLOAD         10
#define IDC_UPDATE_NOW                   11
#define IDC_ON_NEXT_LAUNCH               12
#define IDC_REMIND_LATER                 13
#define IDC_SKIP                         14

// The settings dialog's template (resources/dialogs/settings.rc) and its
// controls. Control ids belong to their dialog and may equal string ids.
#define IDD_LIB_SETTINGS                 16000
#define IDC_PROXY_IP                     16017
#define IDC_PROXY_PORT                   16020
#define IDC_PROXY_LABEL                  16024
#define IDC_IP_LABEL                     16025
#define IDC_PORT_LABEL                   16026
#define IDC_PROXY_TYPE                   16028
#define IDC_PROXY_LOGIN                  16029
#define IDC_PROXY_PASSWORD               16030
#define IDC_LOGIN_LABEL                  16031
#define IDC_PASSWORD_LABEL               16032
#define IDC_SAVE                         16033
#define IDC_SETTINGS_CANCEL              16034
#define IDC_CHECK_FREQUENCY              16035
#define IDC_CHECK_FREQUENCY_LABEL        16037
#define IDC_AUTO_DOWNLOAD                16040
#define IDC_SEND_STATS                   16041
#define IDC_ERASE_SKIPPED                16042
#define IDC_ALWAYS_SHOW_WIZARD           16043
#define IDC_PROXY_GROUP                  16045
#define IDC_AUTH_GROUP                   16046
