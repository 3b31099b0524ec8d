#pragma once
// Equal texts held once. The records of one library repeat a few hundred
// target folders, camera names and issue lists tens of thousands of times;
// QString and QStringList share their data when copied, so handing out the
// pooled copy keeps one buffer where each record had its own.

#include <QSet>
#include <QString>
#include <QStringList>

namespace arkistomo {

class TextPool {
public:
    /// The pooled text equal to `text`, which is pooled when new.
    QString shared(const QString& text) { return pooled(texts_, text); }
    /// The same for a list of texts (an empty list is left alone).
    QStringList shared(const QStringList& texts) {
        return texts.isEmpty() ? texts : pooled(lists_, texts);
    }

private:
    template <typename T>
    static T pooled(QSet<T>& pool, const T& value) {
        const auto it = pool.constFind(value);
        if (it != pool.constEnd()) return *it;
        pool.insert(value);
        return value;
    }

    QSet<QString> texts_;
    QSet<QStringList> lists_;
};

}  // namespace arkistomo
