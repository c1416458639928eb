// Update_GetXml, Update_GetXmlTag and Update_GetHTML.
#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/net/Manifest.h"

using platform::VariantArgument;

extern "C" {

int WINAPI Update_GetXml(int bufSize, char* buf)
{
    return platform::Guarded(0, [&] { return GetManifestXml(bufSize, buf); });
}

VantrelBool WINAPI Update_GetXmlTag(VARIANT tagName, VARIANT* value)
{
    VariantArgument tag(tagName);
    if (!tag.Is(VT_BSTR) || !value)
        return false;
    return platform::Guarded(false, [&] { return GetManifestTag(tag.Text(), value); });
}

VantrelBool WINAPI Update_GetHTML(VARIANT* html)
{
    return platform::Guarded(false, [&] { return GetWhatsNewHtml(html); });
}

}  // extern "C"
