// TempDict: the library's ordered dictionary with unique keys, iterated in
// ascending key order, with an optional callback that releases values.
#pragma once

#include <iterator>
#include <map>
#include <utility>

// Strict order of dictionary keys. A key type orders through its operator<,
// or specialises this template.
template <class K>
struct TempDictLess
{
    bool operator()(const K& a, const K& b) const { return a < b; }
};

template <class K, class V>
class TempDict
{
    using Map = std::map<K, V, TempDictLess<K>>;
    using MapIterator = typename Map::iterator;

    // One node of the dictionary, or the end of both directions. Erasing other
    // nodes never moves a node, so a position stays valid until its own node goes.
    class Position
    {
    public:
        bool IsEnd() const { return !map_ || it_ == map_->end(); }

    protected:
        Position() = default;
        Position(Map* map, MapIterator it) : map_(map), it_(it) {}

        bool SameNode(const Position& other) const
        {
            if (IsEnd() || other.IsEnd())
                return IsEnd() == other.IsEnd();
            return &*it_ == &*other.it_;
        }
        void StepUp()
        {
            if (!IsEnd())
                ++it_;
        }
        void StepDown()
        {
            if (IsEnd())
                return;
            if (it_ == map_->begin())
                it_ = map_->end();
            else
                --it_;
        }

        Map* map_ = nullptr;
        MapIterator it_{};

        friend class TempDict;
    };

public:
    using DestroyCallback = void (*)(V*);
    using Entry = std::pair<const K, V>;

    // Forward iterator; the key and value it gives are the node's own (not at the end).
    class Const_Iterator : public Position
    {
    public:
        Const_Iterator() = default;
        virtual ~Const_Iterator() = default;

        const K& GetKey() const { return this->it_->first; }
        const V& GetValue() const { return this->it_->second; }
        const Entry& operator*() const { return *this->it_; }
        const Entry* operator->() const { return &*this->it_; }

        // To the next larger key; the end stays the end.
        void Increment() { this->StepUp(); }
        Const_Iterator PostIncrement()
        {
            Const_Iterator old = *this;
            this->StepUp();
            return old;
        }
        Const_Iterator& operator++()
        {
            this->StepUp();
            return *this;
        }
        bool operator==(const Const_Iterator& other) const { return this->SameNode(other); }
        bool operator!=(const Const_Iterator& other) const { return !this->SameNode(other); }

    protected:
        Const_Iterator(Map* map, MapIterator it) : Position(map, it) {}
        friend class TempDict;
    };

    class Iterator : public Const_Iterator
    {
    public:
        Iterator() = default;

        V& GetValue() const { return this->it_->second; }
        Entry& operator*() const { return *this->it_; }
        Entry* operator->() const { return &*this->it_; }

        Iterator PostIncrement()
        {
            Iterator old = *this;
            this->StepUp();
            return old;
        }
        Iterator& operator++()
        {
            this->StepUp();
            return *this;
        }

    private:
        Iterator(Map* map, MapIterator it) : Const_Iterator(map, it) {}
        friend class TempDict;
    };

    // Reverse iterator: its steps go to the next smaller key.
    class Const_Reverse_Iterator : public Position
    {
    public:
        Const_Reverse_Iterator() = default;
        virtual ~Const_Reverse_Iterator() = default;

        const K& GetKey() const { return this->it_->first; }
        const V& GetValue() const { return this->it_->second; }
        const Entry& operator*() const { return *this->it_; }
        const Entry* operator->() const { return &*this->it_; }

        void Increment() { this->StepDown(); }
        Const_Reverse_Iterator PostIncrement()
        {
            Const_Reverse_Iterator old = *this;
            this->StepDown();
            return old;
        }
        Const_Reverse_Iterator& operator++()
        {
            this->StepDown();
            return *this;
        }
        bool operator==(const Const_Reverse_Iterator& other) const { return this->SameNode(other); }
        bool operator!=(const Const_Reverse_Iterator& other) const { return !this->SameNode(other); }

    protected:
        Const_Reverse_Iterator(Map* map, MapIterator it) : Position(map, it) {}
        friend class TempDict;
    };

    class Reverse_Iterator : public Const_Reverse_Iterator
    {
    public:
        Reverse_Iterator() = default;

        V& GetValue() const { return this->it_->second; }
        Entry& operator*() const { return *this->it_; }
        Entry* operator->() const { return &*this->it_; }

        Reverse_Iterator PostIncrement()
        {
            Reverse_Iterator old = *this;
            this->StepDown();
            return old;
        }
        Reverse_Iterator& operator++()
        {
            this->StepDown();
            return *this;
        }

    private:
        Reverse_Iterator(Map* map, MapIterator it) : Const_Reverse_Iterator(map, it) {}
        friend class TempDict;
    };

    TempDict() = default;
    TempDict(const TempDict&) = delete;
    TempDict& operator=(const TempDict&) = delete;
    virtual ~TempDict() { RemoveAll(); }

    // Called with the address of a value that the dictionary releases: on
    // replacement by Insert, by RemoveAll and by the destructor; never by Erase.
    void SetDestroyCallback(DestroyCallback callback) { destroy_ = callback; }
    DestroyCallback GetDestroyCallback() const { return destroy_; }

    // Inserts a copy of the pair, or, for a key already present, releases the
    // old value and stores the new one under the stored key object. Always true.
    bool Insert(const K& key, V value)
    {
        MapIterator it = map_.lower_bound(key);
        if (it != map_.end() && !map_.key_comp()(key, it->first)) {
            if (destroy_)
                destroy_(&it->second);
            it->second = std::move(value);
            return true;
        }
        map_.emplace_hint(it, key, std::move(value));
        return true;
    }

    Iterator Find(const K& key) { return Iterator(&map_, map_.find(key)); }
    Const_Iterator FindConst(const K& key) const { return Const_Iterator(MutableMap(), MutableMap()->find(key)); }

    // Removes the iterator's node without calling the callback and returns an
    // iterator on the next larger key; the end (or another dictionary's
    // iterator) changes nothing and gives the end.
    Iterator Erase(const Const_Iterator& it)
    {
        if (it.IsEnd() || it.map_ != &map_)
            return End();
        return Iterator(&map_, map_.erase(it.it_));
    }

    // Erases the node of key when present, without calling the callback; returns the nodes left.
    int EraseKey(const K& key)
    {
        map_.erase(key);
        return GetCount();
    }

    // Passes every value to the callback in ascending key order and erases every node.
    void RemoveAll()
    {
        while (!map_.empty()) {
            MapIterator first = map_.begin();
            if (destroy_)
                destroy_(&first->second);
            map_.erase(first);
        }
    }

    int GetCount() const { return static_cast<int>(map_.size()); }
    bool IsEmpty() const { return map_.empty(); }

    Iterator Begin() { return Iterator(&map_, map_.begin()); }
    Iterator End() { return Iterator(&map_, map_.end()); }
    Const_Iterator ConstBegin() const { return Const_Iterator(MutableMap(), MutableMap()->begin()); }
    Const_Iterator ConstEnd() const { return Const_Iterator(MutableMap(), MutableMap()->end()); }
    Reverse_Iterator RBegin() { return Reverse_Iterator(&map_, LastNode()); }
    Reverse_Iterator REnd() { return Reverse_Iterator(&map_, map_.end()); }
    Const_Reverse_Iterator ConstRBegin() const { return Const_Reverse_Iterator(MutableMap(), LastNode()); }
    Const_Reverse_Iterator ConstREnd() const { return Const_Reverse_Iterator(MutableMap(), MutableMap()->end()); }

    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    Const_Iterator begin() const { return ConstBegin(); }
    Const_Iterator end() const { return ConstEnd(); }

private:
    // Const iterators share the node type of the mutable ones and give only const access.
    Map* MutableMap() const { return const_cast<Map*>(&map_); }
    MapIterator LastNode() const
    {
        Map* map = MutableMap();
        return map->empty() ? map->end() : std::prev(map->end());
    }

    DestroyCallback destroy_ = nullptr;
    Map map_;
};
