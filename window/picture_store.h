#pragma once

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <vector>

// Pictures of label texts, shared by the labels that look alike: the clock's
// seconds show the same ten digits over and over, and each is drawn once.
// The least recently used go first once the pictures pass the budget.
class PictureStore {
public:
    struct Key {
        QString text;
        QFont font;
        QRgb colour;
        QRgb backdrop;
        QSize size;
        qreal ratio;
        bool operator==(const Key&) const = default;
    };

    // The one store the window's labels share.
    static PictureStore& shared();

    QImage find(const Key& key);
    void add(Key key, const QImage& picture);

private:
    // The ten digits at both clock sizes take 0.8 MB at a device pixel ratio of 1.
    static constexpr qsizetype budgetBytesAt1x = qsizetype(1) << 20;

    struct Entry {
        Key key;
        QImage picture;
    };
    std::vector<Entry> m_entries;
    qsizetype m_bytes = 0;
};
