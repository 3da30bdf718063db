/*
 * Keeps finished pictures in one list ordered by use, the least recent at the front. `find` moves
 * what it hits to the back, and `add` drops from the front.
 */
#include "picture_store.h"

#include <algorithm>

PictureStore& PictureStore::shared()
{
    static PictureStore store;
    return store;
}

QImage PictureStore::find(const Key& key)
{
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&key](const Entry& e) { return e.key == key; });
    if (hit == m_entries.end())
        return {};
    // Looking up A in A, B, C leaves B, C, A.
    std::rotate(hit, hit + 1, m_entries.end());
    return m_entries.back().picture;
}

void PictureStore::add(Key key, const QImage& picture)
{
    const qreal ratio = picture.devicePixelRatio();
    // Pixels grow with the square of the ratio: at 2 the budget is 4 MiB.
    const auto budget = qsizetype(budgetBytesAt1x * ratio * ratio);
    m_bytes += picture.sizeInBytes();
    // A picture larger than the whole budget empties the list and is still kept.
    while (!m_entries.empty() && m_bytes > budget) {
        m_bytes -= m_entries.front().picture.sizeInBytes();
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back({std::move(key), picture});
}
