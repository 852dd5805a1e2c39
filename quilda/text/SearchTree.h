#pragma once

#include <map>
#include <memory>

#include "String.h"

// Finds the first place in a text where one of a fixed set of patterns
// occurs, walking a tree of pattern bytes: one descent per start position.
// A pattern that is a proper prefix of another one is filed under the zero
// byte at the node where it ends; a start position tries the longest
// pattern its bytes lead to first, then the shorter ones that end on the
// way (so "not" is found in "not g1 (y, a);" next to "notif0").
class SearchTree
{
public:
    struct Node
    {
        std::size_t level = String::npos; // index of the pattern byte that leads here
        String text;                       // the pattern, at a leaf
        std::map<char, std::unique_ptr<Node>> children;

        Node() = default;
        Node(std::size_t lvl, const String& txt) : level(lvl), text(txt) {}
        // A copy has the same level and text and no children.
        Node(const Node& other) : level(other.level), text(other.text) {}
        Node& operator=(const Node& other);
        ~Node() { clear(); }

        bool isLeaf() const { return children.empty(); }
        void clear();
    };

    SearchTree() = default;
    explicit SearchTree(const StringList& patterns);
    SearchTree(const SearchTree&) = delete;
    SearchTree& operator=(const SearchTree&) = delete;

    void setVariants(const StringList& patterns);
    void addVariants(const StringList& patterns);
    // Files one pattern below a node (empty patterns are ignored).
    void addVariant(const String& pattern, Node* node);
    void clear();

    // mode WholeWords (1) asks for whole words, any other value for a plain search.
    SearchResult searchIn(const String& text, std::size_t start = 0, String::SearchMode mode = String::Plain) const;
    List<SearchResult> searchAllIn(const String& text, std::size_t start = 0,
                                   String::SearchMode mode = String::Plain) const;
    // Whether a pattern matches at `start`, descending from `node`.
    SearchResult searchStep(const String& text, const Node* node, std::size_t start, String::SearchMode mode) const;
    const Node* getNode(char byte, const Node* node) const;

    std::size_t shortestLength() const { return m_shortest; }
    const Node& root() const { return m_root; }

private:
    SearchResult matchLeaf(const String& text, const Node* leaf, std::size_t start, String::SearchMode mode) const;

    std::size_t m_shortest = String::npos;
    Node m_root;
};
