// TempArray: the library's growable array of plain elements, growing by a
// fixed step, with an optional callback that releases elements.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

// N is the element size of the original layout; elements are moved as bytes
// of sizeof(T), so it takes no part here.
template <class T, int N = static_cast<int>(sizeof(T))>
class TempArray
{
    static_assert(std::is_trivially_copyable<T>::value, "array elements are moved as bytes");

public:
    using DestroyCallback = void (*)(T*);

    // A snapshot of storage, count and index; index -1 is the end. It does not
    // follow later growth or shrinking of the array.
    class Const_Iterator
    {
    public:
        Const_Iterator() = default;
        Const_Iterator(T* storage, int count, int index) : storage_(storage), count_(count), index_(index) {}
        virtual ~Const_Iterator() = default;

        bool IsEnd() const { return index_ < 0; }
        int GetIndex() const { return index_; }
        // The element's address in the snapshot, null at the end.
        const T* Get() const { return IsEnd() ? nullptr : storage_ + index_; }
        // The element, or zero at the end.
        T GetValue() const { return IsEnd() ? T{} : storage_[index_]; }

        // To the next index, the end on reaching count; the end stays the end.
        void Increment() { index_ = Moved(1); }
        Const_Iterator PostIncrement()
        {
            Const_Iterator old = *this;
            Increment();
            return old;
        }
        Const_Iterator Offset(int n) const { return Const_Iterator(storage_, count_, Moved(n)); }

        bool operator==(const Const_Iterator& other) const
        {
            return storage_ == other.storage_ && count_ == other.count_ && index_ == other.index_;
        }
        bool operator!=(const Const_Iterator& other) const { return !(*this == other); }

    protected:
        // The index n further, or -1 when that leaves the snapshot.
        int Moved(int n) const
        {
            if (IsEnd())
                return -1;
            int64_t moved = static_cast<int64_t>(index_) + n;
            return moved < 0 || moved >= count_ ? -1 : static_cast<int>(moved);
        }

        T* storage_ = nullptr;
        int count_ = 0;
        int index_ = -1;
    };

    class Iterator : public Const_Iterator
    {
    public:
        Iterator() = default;
        Iterator(T* storage, int count, int index) : Const_Iterator(storage, count, index) {}

        T* Get() const { return this->IsEnd() ? nullptr : this->storage_ + this->index_; }

        Iterator PostIncrement()
        {
            Iterator old = *this;
            this->Increment();
            return old;
        }
        Iterator Offset(int n) const { return Iterator(this->storage_, this->count_, this->Moved(n)); }
    };

    TempArray() = default;
    TempArray(const TempArray&) = delete;
    TempArray& operator=(const TempArray&) = delete;
    virtual ~TempArray() { RemoveAll(); }

    // Called with the address of an element that the array releases: by
    // RemoveAll, the destructor, SetAt and a shrinking SetSize; never by Erase
    // or Pop_Front.
    void SetDestroyCallback(DestroyCallback callback) { destroy_ = callback; }
    DestroyCallback GetDestroyCallback() const { return destroy_; }
    // Takes effect at the next growth; a step below 1 counts as 1.
    void SetGrowthStep(int step) { growthStep_ = step < 1 ? 1 : step; }
    int GetGrowthStep() const { return growthStep_; }

    // Makes room for n elements; false for a negative n or a size beyond int.
    virtual bool Reserve(int n)
    {
        if (n < 0)
            return false;
        if (n <= capacity_)
            return true;
        int grown = GrowSize(n);
        if (grown < n)
            return false;
        std::unique_ptr<T[]> block(new T[static_cast<size_t>(grown)]());
        if (storage_)
            std::memcpy(block.get(), storage_.get(), static_cast<size_t>(capacity_) * sizeof(T));
        Free();
        storage_ = std::move(block);
        capacity_ = grown;
        return true;
    }

    // Releases the block; the count is left to the caller.
    virtual void Free()
    {
        storage_.reset();
        capacity_ = 0;
    }

    // n rounded up to a multiple of the growth step, or -1 when that exceeds int.
    virtual int GrowSize(int n)
    {
        if (n <= 0)
            return 0;
        int64_t steps = (static_cast<int64_t>(n) + growthStep_ - 1) / growthStep_;
        int64_t size = steps * growthStep_;
        return size > INT_MAX ? -1 : static_cast<int>(size);
    }

    bool Push_Back(T value)
    {
        if (count_ == INT_MAX || !Reserve(count_ + 1))
            return false;
        storage_[count_] = value;
        ++count_;
        return true;
    }

    bool Push_Front(T value)
    {
        if (count_ == INT_MAX || !Reserve(count_ + 1))
            return false;
        MoveElements(1, 0, count_);
        storage_[0] = value;
        ++count_;
        return true;
    }

    // Inserts before the iterator's element; the end is refused (appending is Push_Back).
    bool Insert(const Const_Iterator& position, T value)
    {
        int index = position.GetIndex();
        if (index < 0 || index >= count_)
            return false;
        if (count_ == INT_MAX || !Reserve(count_ + 1))
            return false;
        MoveElements(index + 1, index, count_ - index);
        storage_[index] = value;
        ++count_;
        return true;
    }

    // Releases the old element through the callback, then stores value.
    bool SetAt(int index, T value)
    {
        if (index < 0 || index >= count_)
            return false;
        if (destroy_)
            destroy_(&storage_[index]);
        storage_[index] = value;
        return true;
    }

    // The element's address, or the default (zero) element's outside the array.
    T* At(int index)
    {
        if (index >= 0 && index < count_)
            return &storage_[index];
        defaultElement_ = T{};
        return &defaultElement_;
    }
    const T* At(int index) const
    {
        if (index >= 0 && index < count_)
            return &storage_[index];
        return &defaultElement_;
    }

    // Removes the element without calling the callback; returns an iterator on
    // the element that followed it, or the end.
    Iterator Erase(const Const_Iterator& position)
    {
        int index = position.GetIndex();
        if (index < 0 || index >= count_)
            return End();
        MoveElements(index, index + 1, count_ - index - 1);
        --count_;
        return Iterator(storage_.get(), count_, index < count_ ? index : -1);
    }

    // Removes the first element without calling the callback.
    void Pop_Front()
    {
        if (count_ > 1) {
            MoveElements(0, 1, count_ - 1);
            --count_;
            return;
        }
        count_ = 0;
    }

    // Passes elements 0 to count - 1 to the callback, then frees the block.
    void RemoveAll()
    {
        if (storage_ && destroy_) {
            for (int i = 0; i < count_; ++i)
                destroy_(&storage_[i]);
        }
        Free();
        count_ = 0;
    }

    // Grows with zero elements, or shrinks releasing the elements cut off;
    // false (nothing changed) when n elements cannot be reserved.
    bool SetSize(int n)
    {
        if (!Reserve(n))
            return false;
        if (count_ < n) {
            for (int i = count_; i < n; ++i)
                storage_[i] = T{};
        } else if (destroy_) {
            for (int i = n; i < count_; ++i)
                destroy_(&storage_[i]);
        }
        count_ = n;
        return true;
    }

    Iterator Begin() { return Iterator(storage_.get(), count_, count_ > 0 ? 0 : -1); }
    Iterator End() { return Iterator(storage_.get(), count_, -1); }
    Const_Iterator ConstBegin() const { return Const_Iterator(storage_.get(), count_, count_ > 0 ? 0 : -1); }
    Const_Iterator ConstEnd() const { return Const_Iterator(storage_.get(), count_, -1); }

    T* begin() { return storage_.get(); }
    T* end() { return storage_.get() + count_; }
    const T* begin() const { return storage_.get(); }
    const T* end() const { return storage_.get() + count_; }

    T* GetData() { return storage_.get(); }
    const T* GetData() const { return storage_.get(); }
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }

private:
    void MoveElements(int to, int from, int count)
    {
        if (count > 0)
            std::memmove(storage_.get() + to, storage_.get() + from, static_cast<size_t>(count) * sizeof(T));
    }

    DestroyCallback destroy_ = nullptr;
    int growthStep_ = 10;
    std::unique_ptr<T[]> storage_;
    int capacity_ = 0;
    int count_ = 0;
    T defaultElement_{};
};
