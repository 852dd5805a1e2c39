/*
 * Searches a text for many patterns at once with a tree keyed by bytes. A node's level is the byte
 * position it stands for; a leaf keeps a whole pattern, and the end of a pattern counts as a zero
 * byte, so a pattern and a longer one starting with it can both be filed. addVariant() grows the
 * tree and splits a leaf when two patterns share its path. searchIn() tries one start after
 * another, searchStep() descends by the text's bytes and matchLeaf() compares the full pattern.
 */
#include "SearchTree.h"

#include <algorithm>

namespace {
char byteAt(const String& s, std::size_t i)
{
    return i < s.size() ? s[i] : '\0';
}
}

// The copy gets no children, and those it had are freed with their subtrees.
SearchTree::Node& SearchTree::Node::operator=(const Node& other)
{
    if (this != &other) {
        clear();
        level = other.level;
        text = other.text;
    }
    return *this;
}

void SearchTree::Node::clear()
{
    children.clear(); // frees the subtrees
    // For the root, npos + 1 wraps to 0, which makes the first step look at byte 0.
    level = String::npos;
    text.clear();
}

SearchTree::SearchTree(const StringList& patterns)
{
    setVariants(patterns);
}

void SearchTree::setVariants(const StringList& patterns)
{
    clear();
    addVariants(patterns);
}

void SearchTree::addVariants(const StringList& patterns)
{
    for (const String& p : patterns)
        addVariant(p, &m_root);
}

void SearchTree::addVariant(const String& pattern, Node* node)
{
    if (pattern.empty() || !node)
        return; // an empty pattern would match everywhere
    if (pattern.size() < m_shortest)
        m_shortest = pattern.size();
    while (true) {
        const std::size_t k = node->level + 1; // the root's level is npos
        const char key = byteAt(pattern, k);
        auto it = node->children.find(key);
        if (it == node->children.end()) {
            // A leaf sits at the first free byte, not at the pattern's end: "abc" alone is a leaf
            // of level 0 under 'a'. Its later bytes are unchecked by the descent, hence the full
            // comparison in matchLeaf().
            node->children.emplace(key, std::make_unique<Node>(k, pattern));
            return;
        }
        Node* child = it->second.get();
        if (!child->isLeaf()) {
            node = child;
            continue;
        }
        if (child->text == pattern)
            return;
        // Split the leaf: inner nodes for the shared bytes, then two leaves.
        const String other = child->text;
        const std::size_t longest = std::max(pattern.size(), other.size());
        std::size_t differ = child->level + 1;
        while (differ <= longest && byteAt(pattern, differ) == byteAt(other, differ))
            ++differ;
        if (differ > longest)
            return; // the same bytes up to embedded zero bytes
        // Adding "abd" to the leaf "abc" of level 0: differ is 2, the leaf turns into an inner
        // node, an inner node for 'b' follows at level 1, and under it come leaves for 'c' and 'd'
        // at level 2.
        child->text.clear();
        Node* deepest = child;
        for (std::size_t i = child->level + 1; i < differ; ++i) {
            auto inner = std::make_unique<Node>(i, String());
            Node* next = inner.get();
            deepest->children.emplace(byteAt(pattern, i), std::move(inner));
            deepest = next;
        }
        const std::size_t i = differ;
        deepest->children.emplace(byteAt(other, i), std::make_unique<Node>(i, other));
        deepest->children.emplace(byteAt(pattern, i), std::make_unique<Node>(i, pattern));
        return;
    }
}

void SearchTree::clear()
{
    m_root.clear();
    m_shortest = String::npos;
}

const SearchTree::Node* SearchTree::getNode(char byte, const Node* node) const
{
    if (!node)
        return nullptr;
    auto it = node->children.find(byte);
    return it == node->children.end() ? nullptr : it->second.get();
}

SearchResult SearchTree::matchLeaf(const String& text, const Node* leaf, std::size_t start,
                                   String::SearchMode mode) const
{
    SearchResult r;
    const String& p = leaf->text;
    // The first test keeps the subtraction from wrapping below zero.
    if (start > text.size() || text.size() - start < p.size() || text.compare(start, p.size(), p) != 0)
        return r;
    const std::size_t after = start + p.size();
    // Only the end of the word is checked here; searchIn() has checked its beginning.
    if (mode == String::WholeWords && after < text.size() && String::charIsWord(text[after]))
        return r;
    r.found = true;
    r.index = start;
    r.length = p.size();
    r.match = p;
    return r;
}

SearchResult SearchTree::searchStep(const String& text, const Node* node, std::size_t start,
                                    String::SearchMode mode) const
{
    if (!node)
        return SearchResult();
    const std::size_t idx = start + node->level + 1;
    // An index equal to the size is allowed: it reads as a zero byte and so reaches a pattern that
    // ends with the text.
    if (idx > text.size())
        return SearchResult();
    const char key = byteAt(text, idx);
    if (const Node* child = getNode(key, node)) {
        // The longer path goes first and the shorter pattern is the fallback: with "ab" and "abc",
        // the text "abcd" gives "abc" and "abd" gives "ab".
        SearchResult r = child->isLeaf() ? matchLeaf(text, child, start, mode) : searchStep(text, child, start, mode);
        if (r.found)
            return r;
    }
    // A shorter pattern that ends here, filed under the zero byte.
    if (key != '\0') {
        if (const Node* shorter = getNode('\0', node)) {
            if (shorter->isLeaf())
                return matchLeaf(text, shorter, start, mode);
        }
    }
    return SearchResult();
}

SearchResult SearchTree::searchIn(const String& text, std::size_t start, String::SearchMode mode) const
{
    if (m_root.isLeaf() || m_shortest == String::npos || start > text.size() ||
        text.size() - start < m_shortest)
        return SearchResult();
    const bool wholeWords = mode == String::WholeWords;
    // Cannot wrap, as the text was found long enough above. With 5 bytes and a shortest pattern of
    // 2, the last start is 3.
    const std::size_t lastStart = text.size() - m_shortest;
    // Without a pattern filed under the zero byte at the root, only starts
    // on a first byte of a pattern can match.
    const bool anyFirstByte = m_root.children.count('\0') != 0;
    for (std::size_t b = start; b <= lastStart; ++b) {
        // In this mode a match begins on a word character with none before it, so a pattern
        // beginning with another character is not found.
        if (wholeWords &&
            (!String::charIsWord(text[b]) || (b > 0 && String::charIsWord(text[b - 1]))))
            continue;
        if (!anyFirstByte && m_root.children.count(text[b]) == 0)
            continue;
        SearchResult r = searchStep(text, &m_root, b, mode);
        if (r.found) {
            r.source = text;
            return r;
        }
    }
    return SearchResult();
}

List<SearchResult> SearchTree::searchAllIn(const String& text, std::size_t start, String::SearchMode mode) const
{
    List<SearchResult> all;
    if (m_root.isLeaf() || start > text.size() || text.size() - start < m_shortest)
        return all;
    // Goes on behind each match, so matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
    // Patterns are not empty, so each round moves forward.
    for (SearchResult r = searchIn(text, start, mode); r.found; r = searchIn(text, r.index + r.length, mode))
        all.push_back(r);
    return all;
}
