/*
 * Keeps a two-way tie between DataLink followers and a TDataSource: each link holds one source
 * pointer, each source keeps the list of its links, and both sides' setters and destructors keep
 * the two in step. The source sits between a TClientDataSet and its followers. The dataset calls
 * the notify methods, which tell every link still attached and then emit the matching Qt signal,
 * both only while the source is enabled.
 */
#include "platform/dataset/datasource.h"
#include "platform/dataset/clientdataset.h"

#include <algorithm>

namespace kt::dataset {

DataLink::~DataLink()
{
    // Removes this link from its source's list, so the source never calls into a destroyed link.
    setDataSource(nullptr);
}

void DataLink::setDataSource(TDataSource *source)
{
    if (m_source == source)
        return;
    if (m_source) {
        auto &links = m_source->m_links;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    m_source = source;
    if (m_source)
        m_source->m_links.push_back(this);
    activeChanged();
}

TClientDataSet *DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

TDataSource::TDataSource(QObject *parent)
    : QObject(parent)
{
}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
    // Iterates over a copy because each setDataSource(nullptr) erases that link from m_links while
    // the loop runs.
    for (DataLink *link : std::vector<DataLink *>(m_links))
        link->setDataSource(nullptr);
}

template <typename F>
void TDataSource::forEachLink(F f)
{
    if (!m_enabled)
        return;
    // A link may detach itself while being told.
    const std::vector<DataLink *> links = m_links;
    // The check against the live list also skips a link that an earlier link's handler detached
    // during this same round.
    for (DataLink *link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            f(link);
}

void TDataSource::setDataSet(TClientDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachSource(this);
    notifyActiveChanged();
}

void TDataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    notifyActiveChanged();
}

void TDataSource::notifyActiveChanged()
{
    forEachLink([](DataLink *l) { l->activeChanged(); });
    if (m_enabled)
        emit activeChanged();
}

void TDataSource::notifyDataSetChanged()
{
    forEachLink([](DataLink *l) { l->dataSetChanged(); });
    if (m_enabled)
        emit dataSetChanged();
}

void TDataSource::notifyRecordSettled()
{
    forEachLink([](DataLink *l) { l->recordSettled(); });
    if (m_enabled)
        emit dataSetChanged();
}

void TDataSource::notifyScrolled()
{
    forEachLink([](DataLink *l) { l->dataSetScrolled(); });
    if (m_enabled)
        emit scrolled();
}

void TDataSource::notifyRecordChanged(TField *field)
{
    forEachLink([field](DataLink *l) { l->recordChanged(field); });
    if (m_enabled)
        emit recordChanged(field);
}

void TDataSource::notifyEditingChanged()
{
    forEachLink([](DataLink *l) { l->editingChanged(); });
    if (m_enabled)
        emit stateChanged();
}

void TDataSource::notifyLayoutChanged()
{
    forEachLink([](DataLink *l) { l->layoutChanged(); });
    if (m_enabled)
        emit layoutChanged();
}

void TDataSource::dataSetDestroyed()
{
    // Cleared before notifying, so a link that asks for dataSet() inside activeChanged gets null
    // rather than the dataset being destroyed.
    m_dataSet = nullptr;
    notifyActiveChanged();
}

} // namespace kt::dataset
