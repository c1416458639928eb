#include "engine/stores/Statistics.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "platform/XmlText.h"

using platform::ComPtr;
using platform::WString;
using platform::XmlDocument;

namespace {

// The text of the record's first child element named `name`; empty when it
// has none.
WString RecordField(IXMLDOMNode* record, const wchar_t* name)
{
    ComPtr<IXMLDOMNode> field;
    WString text;
    if (XmlDocument::FirstElementChild(record, name, field) == S_OK)
        XmlDocument::NodeText(field.Get(), text);
    return text;
}

}  // namespace

// Every element child of the root is a record, in document order.
struct StatisticsRecordFormat {
    static HRESULT Read(IXMLDOMNode* root, std::vector<StatisticsRecord>& records)
    {
        std::vector<ComPtr<IXMLDOMNode>> nodes;
        const HRESULT hr = XmlDocument::ElementChildren(root, nullptr, nodes);
        if (FAILED(hr))
            return hr;
        records.reserve(nodes.size());
        for (const ComPtr<IXMLDOMNode>& node : nodes)
            records.push_back(StatisticsRecord{RecordField(node.Get(), L"tag"), RecordField(node.Get(), L"val")});
        return S_OK;
    }

    static void Append(const StatisticsRecord& record, std::string& markup)
    {
        markup += "<Node><tag>";
        platform::AppendXmlText(record.tag, markup);
        markup += "</tag><val>";
        platform::AppendXmlText(record.value, markup);
        markup += "</val></Node>\r\n";
    }
};

CLibStatistics::CLibStatistics() : XmlEntryStore(L"Statistics.xml", L"Statistics") {}

HRESULT CLibStatistics::ResetFile()
{
    return Locked([&] {
        const HRESULT hr = ClearEntriesLocked();
        if (SUCCEEDED(hr))
            ++m_resets;
        return hr;
    });
}

bool CLibStatistics::AddRecord(const WString& tag, const WString& value)
{
    if (!platform::IsXmlText(tag) || !platform::IsXmlText(value))
        return false;  // the file could not carry it: nothing changes
    const HRESULT result = Locked([&] {
        bool replaced = false;
        const HRESULT hr = AppendLocked(StatisticsRecord{tag, value}, replaced);
        if (SUCCEEDED(hr) && replaced)
            ++m_resets;  // the records of the broken file are gone
        return hr;
    });
    return result == S_OK;
}

HRESULT CLibStatistics::ReadAll(std::vector<WString>& tags, std::vector<WString>& values, unsigned long* resetMark)
{
    return Locked([&] {
        if (resetMark)
            *resetMark = m_resets;
        const HRESULT hr = RefreshEntriesLocked();
        if (FAILED(hr))
            return hr;
        if (ContentLocked() != Content::Root)
            return S_FALSE;
        std::vector<WString> readTags;
        std::vector<WString> readValues;
        for (const StatisticsRecord& record : m_entries) {
            readTags.push_back(record.tag);
            readValues.push_back(record.value);
        }
        tags.insert(tags.end(), readTags.begin(), readTags.end());
        values.insert(values.end(), readValues.begin(), readValues.end());
        return S_OK;
    });
}

HRESULT CLibStatistics::RemoveSentRecords(size_t count, unsigned long resetMark)
{
    return Locked([&] {
        if (resetMark != m_resets || count == 0)
            return S_FALSE;
        HRESULT hr = RefreshEntriesLocked();
        if (FAILED(hr))
            return hr;
        if (ContentLocked() != Content::Root)
            return S_FALSE;
        const size_t removed = count < m_entries.size() ? count : m_entries.size();
        std::vector<StatisticsRecord> kept(m_entries.begin() + static_cast<std::ptrdiff_t>(removed), m_entries.end());
        if (FAILED(hr = WriteEntriesLocked(kept)))
            return hr;  // the file keeps every record
        m_entries = std::move(kept);
        return S_OK;
    });
}
