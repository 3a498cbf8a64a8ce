// Cache: a TempDict behind an optional lock, with its own cursors for walking
// every entry; lookups copy the stored value out while the lock is held.
#pragma once

#include "Sync.h"
#include "TempDict.h"

template <class K, class V>
class Cache
{
public:
    using Dict = TempDict<K, V>;

    Cache() = default;
    virtual ~Cache() { RemoveAll(); }

    // The lock is borrowed; null (the default) or a Sync never created locks nothing.
    void SetSync(Sync* sync) { sync_ = sync; }
    Sync* GetSync() const { return sync_; }

    // The embedded dictionary, reached without the lock. Erasing the node a
    // cursor stands on means the next walk must start with First or Last.
    Dict& GetDict() { return dict_; }
    const Dict& GetDict() const { return dict_; }

    bool Insert(const K& key, const V& value)
    {
        Locker lock(sync_);
        return dict_.Insert(key, value);
    }

    // False when the key is absent (out untouched); else copies the value to
    // out when out is not null.
    bool Find(const K& key, V* out) const
    {
        Locker lock(sync_);
        typename Dict::Const_Iterator it = dict_.FindConst(key);
        if (it.IsEnd())
            return false;
        if (out)
            *out = it.GetValue();
        return true;
    }

    bool Has(const K& key) const
    {
        Locker lock(sync_);
        return !dict_.FindConst(key).IsEnd();
    }

    // Releases every value through the dictionary's callback; both cursors end.
    void RemoveAll()
    {
        Locker lock(sync_);
        forward_ = typename Dict::Const_Iterator();
        reverse_ = typename Dict::Const_Reverse_Iterator();
        dict_.RemoveAll();
    }

    // Sets the forward cursor on the smallest key.
    void First()
    {
        Locker lock(sync_);
        forward_ = dict_.ConstBegin();
    }

    // False at the end; else copies the cursor's key and value (each when its
    // pointer is not null) and moves to the next larger key.
    bool GetNext(K* key, V* value)
    {
        Locker lock(sync_);
        if (forward_.IsEnd())
            return false;
        if (key)
            *key = forward_.GetKey();
        if (value)
            *value = forward_.GetValue();
        forward_.Increment();
        return true;
    }

    // Sets the reverse cursor on the largest key.
    void Last()
    {
        Locker lock(sync_);
        reverse_ = dict_.ConstRBegin();
    }

    // False at the end; else copies the cursor's key when key is not null and
    // moves to the next smaller key.
    bool GetPrev(K* key)
    {
        Locker lock(sync_);
        if (reverse_.IsEnd())
            return false;
        if (key)
            *key = reverse_.GetKey();
        reverse_.Increment();
        return true;
    }

    int GetCount() const
    {
        Locker lock(sync_);
        return dict_.GetCount();
    }

private:
    Sync* sync_ = nullptr;
    Dict dict_;
    typename Dict::Const_Iterator forward_;
    typename Dict::Const_Reverse_Iterator reverse_;
};
