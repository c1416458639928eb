#include "launcher/HowToInstall.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"

int ReadHowToInstall2(const std::wstring& settingsPath)
{
    platform::XmlDocument document;
    if (FAILED(document.Create()) || document.LoadFile(settingsPath) != platform::XmlFileState::Loaded)
        return 0;
    platform::ComPtr<IXMLDOMNode> node;
    std::wstring text;
    if (document.SelectNode(nullptr, L"Settings/HowToInstall2", node) != S_OK ||
        platform::XmlDocument::NodeText(node.Get(), text) != S_OK)
        return 0;
    return platform::ParseLeadingInt(text);
}
