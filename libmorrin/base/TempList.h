// TempList: the library's doubly linked list of element copies, with an
// optional callback that releases elements.
#pragma once

// Keeps copies of values in heap nodes that the list owns, linked both ways so that either end can
// grow or shrink without a walk. Pushing links a new node at the head or the tail, and the
// iterators follow the chain by holding a bare node pointer, with null as the end in both
// directions. An iterator is therefore valid only while its node stays in the list. Clearing and
// destruction run the destroy callback, if one is set, before a node goes; popping does not.
template <class T>
class TempList
{
public:
    using DestroyCallback = void (*)(T*);

    // The constructor is private and the list is a friend, so nodes come from the pushes. Callers
    // can change a value and follow the links, but cannot relink.
    class Node
    {
    public:
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        T& GetValue() { return value_; }
        const T& GetValue() const { return value_; }
        Node* GetPrev() const { return prev_; }
        Node* GetNext() const { return next_; }

    private:
        explicit Node(const T& value) : value_(value) {}

        // The list's own copy. If T is a raw pointer, deleting the node leaves the object it
        // points to alone.
        T value_;
        Node* prev_ = nullptr;
        Node* next_ = nullptr;

        friend class TempList;
    };

    // Forward iterator; a null node is the end.
    class Const_Iterator
    {
    public:
        Const_Iterator() = default;
        explicit Const_Iterator(Node* node) : node_(node) {}
        virtual ~Const_Iterator() = default;

        bool IsEnd() const { return node_ == nullptr; }
        Node* GetNode() const { return node_; }
        // Not at the end.
        const T& GetValue() const { return node_->value_; }
        const T& operator*() const { return node_->value_; }
        const T* operator->() const { return &node_->value_; }

        // To the next node; the end stays the end.
        void Increment() { Step(); }
        // The returned copy keeps the old position while this iterator moves on, so a loop can pop
        // the old node afterwards and still continue.
        Const_Iterator PostIncrement()
        {
            Const_Iterator old = *this;
            Step();
            return old;
        }
        Const_Iterator& operator++()
        {
            Step();
            return *this;
        }
        // Compares positions, not elements: two end iterators are equal even when they come from
        // different lists.
        bool operator==(const Const_Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Const_Iterator& other) const { return node_ != other.node_; }

    protected:
        // Reads the link from the current node, so that node must not have been deleted since the
        // iterator reached it.
        void Step()
        {
            if (node_)
                node_ = node_->next_;
        }

        // Points to a non-const node even here, so that Iterator can hand out writable references
        // through the same member.
        Node* node_ = nullptr;
    };

    // Adds writable access to the forward walk. PostIncrement and operator++ are repeated so that
    // they return an Iterator; the inherited ones would return the read-only type.
    class Iterator : public Const_Iterator
    {
    public:
        Iterator() = default;
        explicit Iterator(Node* node) : Const_Iterator(node) {}

        T& GetValue() const { return this->node_->value_; }
        T& operator*() const { return this->node_->value_; }
        T* operator->() const { return &this->node_->value_; }

        Iterator PostIncrement()
        {
            Iterator old = *this;
            this->Step();
            return old;
        }
        Iterator& operator++()
        {
            this->Step();
            return *this;
        }
    };

    // Reverse iterator: its steps go to the previous node.
    class Const_Reverse_Iterator
    {
    public:
        Const_Reverse_Iterator() = default;
        explicit Const_Reverse_Iterator(Node* node) : node_(node) {}
        virtual ~Const_Reverse_Iterator() = default;

        bool IsEnd() const { return node_ == nullptr; }
        Node* GetNode() const { return node_; }
        const T& GetValue() const { return node_->value_; }
        const T& operator*() const { return node_->value_; }
        const T* operator->() const { return &node_->value_; }

        void Increment() { Step(); }
        Const_Reverse_Iterator PostIncrement()
        {
            Const_Reverse_Iterator old = *this;
            Step();
            return old;
        }
        Const_Reverse_Iterator& operator++()
        {
            Step();
            return *this;
        }
        bool operator==(const Const_Reverse_Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Const_Reverse_Iterator& other) const { return node_ != other.node_; }

    protected:
        // A walk from the tail ends after the head, whose prev_ is null.
        void Step()
        {
            if (node_)
                node_ = node_->prev_;
        }

        Node* node_ = nullptr;
    };

    // Relates to the reverse walk as Iterator does to the forward one: writable access, and steps
    // that keep the writable type.
    class Reverse_Iterator : public Const_Reverse_Iterator
    {
    public:
        Reverse_Iterator() = default;
        explicit Reverse_Iterator(Node* node) : Const_Reverse_Iterator(node) {}

        T& GetValue() const { return this->node_->value_; }
        T& operator*() const { return this->node_->value_; }
        T* operator->() const { return &this->node_->value_; }

        Reverse_Iterator PostIncrement()
        {
            Reverse_Iterator old = *this;
            this->Step();
            return old;
        }
        Reverse_Iterator& operator++()
        {
            this->Step();
            return *this;
        }
    };

    TempList() = default;
    // A member-wise copy would share the nodes, and both destructors would delete them.
    TempList(const TempList&) = delete;
    TempList& operator=(const TempList&) = delete;
    // The callback can still run here, so whatever it uses must outlive the list.
    virtual ~TempList() { RemoveAll(); }

    // Called with the address of an element that the list releases: by
    // RemoveAll and the destructor; never by Pop_Back or Pop_Front.
    void SetDestroyCallback(DestroyCallback callback) { destroy_ = callback; }
    DestroyCallback GetDestroyCallback() const { return destroy_; }

    // The value is copied into the node before any link changes, so a copy that throws leaves the
    // list as it was.
    bool Push_Back(const T& value)
    {
        Node* node = new Node(value);
        node->prev_ = tail_;
        // An empty list has no tail, so the new node becomes the head as well.
        if (tail_)
            tail_->next_ = node;
        else
            head_ = node;
        tail_ = node;
        ++count_;
        return true;
    }

    // Mirror of Push_Back: pushing 1, 2, 3 here gives 3, 2, 1 from head to tail.
    bool Push_Front(const T& value)
    {
        Node* node = new Node(value);
        node->next_ = head_;
        if (head_)
            head_->prev_ = node;
        else
            tail_ = node;
        head_ = node;
        ++count_;
        return true;
    }

    // Deletes the tail node without calling the callback; nothing on an empty list.
    void Pop_Back()
    {
        // The element goes with its node, so a caller that still needs it, or must release
        // something through it, has to do so before the pop.
        Node* node = tail_;
        if (!node)
            return;
        tail_ = node->prev_;
        // Removing the sole node leaves tail_ null, and head_ must follow or it would point to the
        // deleted node.
        if (tail_)
            tail_->next_ = nullptr;
        else
            head_ = nullptr;
        --count_;
        delete node;
    }

    // Deletes the head node without calling the callback; nothing on an empty list.
    void Pop_Front()
    {
        Node* node = head_;
        if (!node)
            return;
        head_ = node->next_;
        // With two nodes the second is left as both head and tail; with one, both ends become
        // null.
        if (head_)
            head_->prev_ = nullptr;
        else
            tail_ = nullptr;
        --count_;
        delete node;
    }

    // Passes every element to the callback from head to tail and deletes every node.
    void RemoveAll()
    {
        while (head_) {
            Node* node = head_;
            // The node is still the head and still counted while the callback runs. The callback
            // may release what the element refers to but must not pop this node, because next_ is
            // read from it afterwards.
            if (destroy_)
                destroy_(&node->value_);
            head_ = node->next_;
            if (head_)
                head_->prev_ = nullptr;
            else
                tail_ = nullptr;
            --count_;
            delete node;
        }
        count_ = 0;
    }

    Node* GetHead() { return head_; }
    const Node* GetHead() const { return head_; }
    Node* GetTail() { return tail_; }
    const Node* GetTail() const { return tail_; }
    int GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    Iterator Begin() { return Iterator(head_); }
    Iterator End() { return Iterator(); }
    Const_Iterator ConstBegin() const { return Const_Iterator(head_); }
    Const_Iterator ConstEnd() const { return Const_Iterator(); }
    Reverse_Iterator RBegin() { return Reverse_Iterator(tail_); }
    Reverse_Iterator REnd() { return Reverse_Iterator(); }
    Const_Reverse_Iterator ConstRBegin() const { return Const_Reverse_Iterator(tail_); }
    Const_Reverse_Iterator ConstREnd() const { return Const_Reverse_Iterator(); }

    // The lower-case names let a range-based for walk the list; a const list yields read-only
    // elements.
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    Const_Iterator begin() const { return ConstBegin(); }
    Const_Iterator end() const { return ConstEnd(); }

private:
    // Null means that no call is made; the element's destructor still runs with its node.
    DestroyCallback destroy_ = nullptr;
    // head_ and tail_ are both null or both set.
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    // Number of linked nodes. IsEmpty relies on it and not on the pointers, so code that links or
    // unlinks a node must adjust it.
    int count_ = 0;
};
