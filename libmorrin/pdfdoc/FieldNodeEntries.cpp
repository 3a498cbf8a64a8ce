// FieldNodeEntries: the entries of a page copy's field nodes where the template holds them.
#include "pdfdoc/FieldNodeEntries.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "interactive/InteractiveTyping.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFName.h"

namespace {

// The entries of a field whose place a copy keeps; the first eight are inherited by the
// nodes and widgets below the node that holds them. Views, so that a key of a dictionary is
// told from them by its length first; each views a whole literal, so data() is its text.
constexpr std::string_view kKeys[] = {"FT", "Ff", "V", "DV", "DA", "Q", "Opt", "MaxLen",
                                      "TU", "TM", "I", "TI", "DS", "RV"};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
constexpr int kInheritedCount = 8;
// DA and Q: what the merge gives a field from its template's form when no node gives them.
constexpr uint16_t kFormLooks = (1u << 4) | (1u << 5);
constexpr uint16_t kType = 1u << 0;

// The index in kKeys of the key text; -1 for another key. By length and letters, as every
// entry of every node and widget of a page is asked about: most keys of a field (AP, MK,
// Rect) are told apart by their first letters.
constexpr int KeyIndexOf(std::string_view text)
{
    switch (text.size()) {
    case 1:
        return text[0] == 'V' ? 2 : text[0] == 'Q' ? 5 : text[0] == 'I' ? 10 : -1;
    case 2:
        switch (text[0]) {
        case 'F':
            return text[1] == 'T' ? 0 : text[1] == 'f' ? 1 : -1;
        case 'D':
            return text[1] == 'V' ? 3 : text[1] == 'A' ? 4 : text[1] == 'S' ? 12 : -1;
        case 'T':
            return text[1] == 'U' ? 8 : text[1] == 'M' ? 9 : text[1] == 'I' ? 11 : -1;
        case 'R':
            return text[1] == 'V' ? 13 : -1;
        default:
            return -1;
        }
    case 3:
        return text == kKeys[6] ? 6 : -1;
    case 6:
        return text == kKeys[7] ? 7 : -1;
    default:
        return -1;
    }
}

// Every key of kKeys is found at its own index.
constexpr bool KeyIndexKnowsAll()
{
    for (int i = 0; i < kKeyCount; ++i) {
        if (KeyIndexOf(kKeys[i]) != i)
            return false;
    }
    return true;
}
static_assert(KeyIndexKnowsAll(), "KeyIndexOf finds each key of kKeys at its index");

// kKeys made ready for the look-ups of every node and widget filled.
const CPDFName::Wanted& WantedKey(int i)
{
    static_assert(kKeyCount == 14, "a key made ready for each key");
    static const CPDFName::Wanted keys[kKeyCount] = {
        CPDFName::Wanted(kKeys[0]),  CPDFName::Wanted(kKeys[1]),  CPDFName::Wanted(kKeys[2]),
        CPDFName::Wanted(kKeys[3]),  CPDFName::Wanted(kKeys[4]),  CPDFName::Wanted(kKeys[5]),
        CPDFName::Wanted(kKeys[6]),  CPDFName::Wanted(kKeys[7]),  CPDFName::Wanted(kKeys[8]),
        CPDFName::Wanted(kKeys[9]),  CPDFName::Wanted(kKeys[10]), CPDFName::Wanted(kKeys[11]),
        CPDFName::Wanted(kKeys[12]), CPDFName::Wanted(kKeys[13])};
    return keys[i];
}

// The nodes a walk up the output's tree meets before its answers are worth keeping.
constexpr size_t kKeptWalk = 4;

int KeyIndex(const CPDFName& key)
{
    return KeyIndexOf(std::string_view(key.GetText(), static_cast<size_t>(key.GetLength())));
}

// The keys of kKeys that dict holds, each a bit.
uint16_t KeysOf(const CPDFDict& dict)
{
    uint16_t keys = 0;
    for (const CPDFDict::Entries::Entry& entry : dict.GetEntries()) {
        const int i = KeyIndex(entry.first);
        if (i >= 0)
            keys |= static_cast<uint16_t>(1u << i);
    }
    return keys;
}

// For each node of chain (a widget and the nodes above it), the count of names from the top
// of the tree down to it.
template <class Chain>
std::vector<size_t> NamesDownTo(const Chain& chain)
{
    std::vector<size_t> named(chain.size() + 1, 0);
    for (size_t i = chain.size(); i-- > 0;)
        named[i] = named[i + 1] + (chain[i].first->HasKey("T") ? 1 : 0);
    named.pop_back();
    return named;
}

} // namespace

FieldNodeEntries::Keys FieldNodeEntries::HeldBy(const CPDFDict& node, const CPDFObjRef& reference)
{
    const bool keeping = kept_ && reference.IsValid();
    const Kept::Held* held = nullptr;
    if (keeping) {
        const auto known = kept_->held_.find({page_, reference});
        if (known != kept_->held_.end())
            held = &known->second;
    }
    Kept::Held found;
    if (!held) {
        // Only the keys the node has are read: most of a node's entries are none of these.
        for (const CPDFDict::Entries::Entry& entry : node.GetEntries()) {
            const int i = KeyIndex(entry.first);
            if (i < 0)
                continue;
            CPDFObjRef valueRef;
            CPDFObject* value = node.GetObj(&source_, WantedKey(i), &valueRef);
            if (!value || !value->IsCopyable())
                continue;
            found.keys |= static_cast<Keys>(1u << i);
            if (valueRef.IsValid())
                found.named.emplace_back(i, valueRef);
        }
        held = &found;
    }
    // A value that names an annotation of the page is none: the copy leaves it out. Asked of
    // each copy's page map, which the notes kept make alike.
    const CPDFPageRefMap* pageMap = HostOf(&source_)->GetPageRefMap();
    Keys keys = held->keys;
    for (const auto& [i, valueRef] : held->named) {
        if (pageMap && pageMap->IsAnnotation(valueRef))
            keys &= static_cast<Keys>(~(1u << i));
    }
    if (held == &found && keeping)
        kept_->held_.emplace(std::make_pair(page_, reference), std::move(found));
    return keys;
}

void FieldNodeEntries::Fill(CPDFDict& copy, const CPDFDict& templateNode, Keys keys)
{
    // The keys asked for alone, in the order of kKeys.
    for (unsigned left = keys; left != 0; left &= left - 1) {
        const int i = __builtin_ctz(left);
        if (copy.GetAtom(WantedKey(i)))
            continue;
        CPDFObjRef reference;
        CPDFObject* value = templateNode.GetObj(&source_, WantedKey(i), &reference);
        if (!value)
            continue;
        // A value two nodes share (an Opt array of two list boxes) stays one object.
        const auto known = reference.IsValid() ? copied_.find(reference) : copied_.end();
        if (known != copied_.end() && HostOf(&target_)->HasObj(known->second)) {
            if (!copy.SetRef(kKeys[i].data(), known->second))
                CPDFTyping::ThrowEmpty();
            continue;
        }
        // The row's value and selection are the copy's own: filling deletes them.
        const std::string_view key = kKeys[i];
        if (key == "V" || key == "I" || key == "RV") {
            if (!value->IsCopyable() || !copy.SetObj(&target_, kKeys[i].data(), value->Duplicate(&target_, &source_),
                                                     reference.IsValid()))
                CPDFTyping::ThrowEmpty();
            continue;
        }
        std::unique_ptr<CPDFAtom> out;
        const bool copied = CPDFCopyScope::Run(&source_, [&](CPDFCopyScope& scope) {
            return scope.CopyValue(value, reference, &target_, &source_, out);
        });
        if (!copied)
            CPDFTyping::ThrowEmpty();
        if (!out || (out->IsObject() && static_cast<CPDFObject&>(*out).IsA(CPDFObject::kNull)))
            continue;
        if (reference.IsValid() && out->IsRef())
            copied_[reference] = *static_cast<const CPDFObjRef*>(out.get());
        if (!copy.SetAtom(CPDFName(kKeys[i].data()), std::move(out)))
            CPDFTyping::ThrowEmpty();
    }
}

void FieldNodeEntries::FillNode(CPDFDict& copy, const CPDFDict& templateNode, Node& node)
{
    // The field tree is still being built: a type on a node above the page's fields would
    // make it a field, which no field is placed below. Its type is given at the end.
    Fill(copy, templateNode, static_cast<Keys>(node.held & ~kType));
    auto* type = ObjectCast<CPDFName>(templateNode.GetObj(&source_, "FT"), CPDFObject::kName);
    if (type && node.type.empty())
        node.type = type->GetText();
}

void FieldNodeEntries::Note(const CPDFDict& widget, const CPDFObjRef& widgetRef, const CPDFObjRef& copyRef)
{
    // A widget that is its field alone is copied as it stands: most are, and cost no walk.
    if (!InteractiveTyping::NamesParent(widget) || !InteractiveTyping::ParentOf(&source_, widget))
        return;
    using Chain = std::vector<std::pair<const CPDFDict*, CPDFObjRef>>;
    Chain theirs{{&widget, widgetRef}};
    bool ended = false;
    InteractiveTyping::WalkParents(
        &source_, widget,
        [&](CPDFDict& node, const CPDFObjRef& reference) {
            theirs.emplace_back(&node, reference);
            return false;
        },
        &ended);
    // A widget that is its field alone is copied as it stands; a loop of parents is named
    // and placed otherwise.
    if (theirs.size() < 2 || !ended)
        return;
    auto* copy = ObjectCast<CPDFDict>(HostOf(&target_)->GetObj(copyRef), CPDFObject::kDictionary);
    if (!copy)
        return;
    std::vector<std::pair<CPDFDict*, CPDFObjRef>> ours{{copy, copyRef}};
    InteractiveTyping::WalkParents(
        &target_, *copy,
        [&](CPDFDict& node, const CPDFObjRef& reference) {
            ours.emplace_back(&node, reference);
            return false;
        },
        &ended);
    const std::vector<size_t> namedTheirs = NamesDownTo(theirs);
    const std::vector<size_t> namedOurs = NamesDownTo(ours);
    const size_t names = namedTheirs.front();
    if (!ended || namedOurs.front() != names)
        return;
    // What each template node holds, looked at once.
    std::vector<Keys> heldTheirs;
    heldTheirs.reserve(theirs.size());
    Keys anywhere = 0;
    for (const auto& node : theirs) {
        heldTheirs.push_back(HeldBy(*node.first, node.second));
        anywhere |= heldTheirs.back();
    }

    // The widget. Where the template's widget has no name of its own and its copy holds
    // the field's name, the copy stands for the field node as well; where the template's
    // widget is a field node with kids (Scribus writes a radio group so) and its copy is a
    // widget below a node of its name, that node stands for the field.
    const bool ownName = widget.HasKey("T");
    const bool copyNamed = copy->HasKey("T");
    const bool fieldAbove = ownName && !copyNamed && widget.HasKey("Kids");
    Node own;
    own.copy = copyRef;
    own.widget = true;
    own.held = fieldAbove ? 0 : heldTheirs[0];
    own.given = static_cast<Keys>(kFormLooks & ~anywhere);
    Fill(*copy, widget, own.held);
    size_t next = 1;  // the first template node above the widget's own name
    if (!ownName) {
        for (; next < theirs.size() && namedTheirs[next] == names; ++next)
            own.field |= heldTheirs[next];
        if (copyNamed) {
            for (size_t i = 1; i < next; ++i)
                Fill(*copy, *theirs[i].first, own.field);
        }
    }
    nodes_.push_back(own);

    // The nodes above, each standing for the template's nodes of its count of names.
    size_t at = 1;  // the first node of the copy above the widget's own name
    if (!copyNamed) {
        for (; at < ours.size() && namedOurs[at] == names; ++at) {
            // Two widgets of one name: the node the merge made for them stays as made.
            if (ownName && !fieldAbove)
                continue;
            Node node;
            node.copy = ours[at].second;
            node.given = own.given;
            node.held = fieldAbove ? heldTheirs[0] : own.field;
            if (fieldAbove)
                FillNode(*ours[at].first, widget, node);
            for (size_t i = 1; i < next; ++i)
                FillNode(*ours[at].first, *theirs[i].first, node);
            nodes_.push_back(node);
        }
    }
    for (; at < ours.size(); ++at) {
        Node node;
        node.copy = ours[at].second;
        node.given = own.given;
        // The counts fall along both chains: the template's nodes of the same count follow
        // those of the node before.
        while (next < theirs.size() && namedTheirs[next] > namedOurs[at])
            ++next;
        for (size_t i = next; i < theirs.size() && namedTheirs[i] == namedOurs[at]; ++i) {
            node.held |= heldTheirs[i];
            FillNode(*ours[at].first, *theirs[i].first, node);
        }
        if (node.copy.IsValid())
            nodes_.push_back(node);
    }
}

const CPDFAtom* FieldNodeEntries::Above(const CPDFDict& copy, const CPDFObjRef& copyRef, const char* key)
{
    // The entry as it stands: a value the copies share may be written out already.
    if (!above_.empty()) {
        const auto known = above_.find({copyRef, key});
        if (known != above_.end())
            return known->second;
    }
    const CPDFName::Wanted wanted{std::string_view(key)};
    const CPDFAtom* found = nullptr;
    bool answered = false, ended = false;
    // A node met that is no object of its own cannot be told again: no answer is kept.
    bool keepable = copyRef.IsValid();
    walked_.clear();
    InteractiveTyping::WalkParents(
        &target_, copy,
        [&](CPDFDict& node, const CPDFObjRef& nodeRef) {
            if ((found = node.GetAtom(wanted)))
                return answered = true;
            if (!above_.empty() && nodeRef.IsValid()) {
                const auto above = above_.find({nodeRef, key});
                if (above != above_.end()) {
                    found = above->second;
                    return answered = true;
                }
            }
            keepable = keepable && nodeRef.IsValid();
            walked_.push_back(nodeRef);
            return false;
        },
        &ended);
    // Each node met on the way has the same answer, unless the walk stopped at a loop of
    // parents, which a walk from a node of the loop meets at another place: then none is kept.
    // A short walk costs less walked again than its answers cost kept: most trees are a
    // node or two above their widgets.
    if ((answered || ended) && keepable && walked_.size() >= kKeptWalk) {
        above_[{copyRef, key}] = found;
        for (const CPDFObjRef& nodeRef : walked_)
            above_[{nodeRef, key}] = found;
    }
    return found;
}

void FieldNodeEntries::Settle(const Node& node)
{
    auto* copy = ObjectCast<CPDFDict>(HostOf(&target_)->GetObj(node.copy), CPDFObject::kDictionary);
    if (!copy)
        return;
    Keys wanted = node.held | node.given;
    if (node.widget && copy->HasKey("T"))
        wanted |= node.field;
    // The nodes above the copy, gathered at the first key asked about: Settle changes entries
    // of the copy alone, so the nodes above and theirs stay as they are meanwhile. A walk that
    // goes on past kKeptWalk nodes is asked through Above, which keeps long walks' answers.
    bool gathered = false;
    bool longWalk = false;
    auto aboveOf = [&](int i) -> const CPDFAtom* {
        if (!gathered) {
            gathered = true;
            chain_.clear();
            InteractiveTyping::WalkParents(&target_, *copy, [&](CPDFDict& up, const CPDFObjRef&) {
                if (chain_.size() >= kKeptWalk)
                    return longWalk = true;
                chain_.push_back(&up);
                return false;
            });
        }
        if (longWalk)
            return Above(*copy, node.copy, kKeys[i].data());
        for (const CPDFDict* up : chain_) {
            if (const CPDFAtom* found = up->GetAtom(WantedKey(i)))
                return found;
        }
        return nullptr;
    };
    // Each step changes the entry of its own key alone: what the copy held before stands for the others.
    const Keys present = KeysOf(*copy);
    // Only a key wanted and missing, or held and not wanted, is changed: in the order of kKeys.
    for (unsigned left = static_cast<unsigned>(wanted ^ present); left != 0; left &= left - 1) {
        const int i = __builtin_ctz(left);
        const char* key = kKeys[i].data();
        const bool want = (wanted & (1u << i)) != 0;
        const bool has = (present & (1u << i)) != 0;
        if (want && !has) {
            // Its own entry, which the merge moved up to a node it made when a second
            // widget of its name came (the same value): it stands here as well.
            const CPDFAtom* above = aboveOf(i);
            const bool set = !above ? true
                             : above->IsRef()
                                 ? copy->SetRef(key, *static_cast<const CPDFObjRef*>(above))
                                 : copy->SetObj(&target_, key,
                                                static_cast<const CPDFObject*>(above)->Duplicate(&target_, &target_));
            if (!set)
                CPDFTyping::ThrowEmpty();
            if (above)
                Changed();
        } else if (!want && has) {
            // An entry of another node: a node lets go of it, and so does a widget where a
            // node above gives it (an inherited entry) or where nothing below a field's name
            // reads it.
            if (!node.widget || i >= kInheritedCount || aboveOf(i)) {
                copy->TakeAtom(key);
                Changed();
            }
        }
    }
}

void FieldNodeEntries::Finish()
{
    std::stable_sort(nodes_.begin(), nodes_.end(), [](const Node& a, const Node& b) { return a.widget > b.widget; });
    const auto nodes = std::find_if(nodes_.begin(), nodes_.end(), [](const Node& node) { return !node.widget; });
    // A node above many widgets is noted once for each: settled once, with all it holds.
    std::sort(nodes, nodes_.end(), [](const Node& a, const Node& b) { return a.copy < b.copy; });
    std::vector<Node> above;
    for (auto at = nodes; at != nodes_.end(); ++at) {
        if (above.empty() || above.back().copy < at->copy) {
            above.push_back(std::move(*at));
            continue;
        }
        above.back().held |= at->held;
        above.back().given &= at->given;
        if (above.back().type.empty())
            above.back().type = std::move(at->type);
    }
    nodes_.erase(nodes, nodes_.end());
    // The nodes' types first: a widget lets go of the type a node above it gives.
    for (const Node& node : above) {
        auto* copy = ObjectCast<CPDFDict>(HostOf(&target_)->GetObj(node.copy), CPDFObject::kDictionary);
        if (copy && (node.held & kType) && !node.type.empty() && !copy->HasKey("FT") &&
            !copy->SetObj(&target_, "FT", std::make_unique<CPDFName>(node.type.c_str())))
            CPDFTyping::ThrowEmpty();
    }
    // Then the widgets: an entry of their own comes back from the node it was moved to
    // before the node lets go of what the template's node does not hold.
    Changed();
    for (const Node& widget : nodes_)
        Settle(widget);
    for (const Node& node : above)
        Settle(node);
    nodes_.clear();
    copied_.clear();
    Changed();
}
