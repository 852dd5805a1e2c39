#include "SelectTree.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "netlist/truthTable.h"

namespace {

bool isOperator(char c)
{
    return c == '!' || c == '~' || c == '&' || c == '^' || c == '|' || c == '(' || c == ')';
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct Token
{
    char op = 0; // 0 for a name or a constant
    String name;
};

std::vector<Token> tokens(const String& text)
{
    std::vector<Token> out;
    for (std::size_t i = 0; i < text.size();) {
        if (isSpace(text[i])) {
            ++i;
        } else if (isOperator(text[i])) {
            out.push_back({text[i], String()});
            ++i;
        } else {
            std::size_t end = i;
            while (end < text.size() && !isSpace(text[end]) && !isOperator(text[end]))
                ++end;
            out.push_back({0, text.sub(i, end - i)});
            i = end;
        }
    }
    return out;
}

bool isConstant(const String& name)
{
    return name == String("0") || name == String("1");
}

// The truth table of every subexpression as a bit set over all input
// combinations: bit j is the value for combination j, in which the input
// at position p of the select order has the value of bit (n - 1 - p).
using Bits = std::vector<std::uint64_t>;

class Evaluator
{
public:
    Evaluator(const std::vector<Token>& tokens, const std::unordered_map<std::string, unsigned>& position, unsigned n)
        : m_tokens(tokens), m_position(position), m_n(n), m_combinations(std::uint64_t(1) << n),
          m_words(m_combinations < 64 ? 1 : m_combinations / 64)
    {
    }

    // The table, or false when the text is no expression.
    bool table(Bits& out)
    {
        out = orTerm();
        return !m_failed && m_at == m_tokens.size();
    }

private:
    // Nesting deeper than this is refused rather than risking the stack.
    static constexpr unsigned maxDepth = 1000;

    Bits constant(bool value) const
    {
        Bits bits(m_words, value ? ~std::uint64_t(0) : 0);
        if (m_combinations < 64)
            bits[0] &= (std::uint64_t(1) << m_combinations) - 1;
        return bits;
    }

    Bits input(unsigned p) const
    {
        Bits bits(m_words, 0);
        const unsigned shift = m_n - 1 - p;
        for (std::uint64_t j = 0; j < m_combinations; ++j) {
            if ((j >> shift) & 1)
                bits[j / 64] |= std::uint64_t(1) << (j % 64);
        }
        return bits;
    }

    bool next(char op)
    {
        if (m_at < m_tokens.size() && m_tokens[m_at].op == op) {
            ++m_at;
            return true;
        }
        return false;
    }

    Bits orTerm()
    {
        Bits bits = xorTerm();
        while (!m_failed && next('|')) {
            const Bits other = xorTerm();
            for (std::size_t k = 0; k < bits.size() && k < other.size(); ++k)
                bits[k] |= other[k];
        }
        return bits;
    }

    Bits xorTerm()
    {
        Bits bits = andTerm();
        while (!m_failed && next('^')) {
            const Bits other = andTerm();
            for (std::size_t k = 0; k < bits.size() && k < other.size(); ++k)
                bits[k] ^= other[k];
        }
        return bits;
    }

    Bits andTerm()
    {
        Bits bits = factor();
        while (!m_failed && next('&')) {
            const Bits other = factor();
            for (std::size_t k = 0; k < bits.size() && k < other.size(); ++k)
                bits[k] &= other[k];
        }
        return bits;
    }

    Bits factor()
    {
        if (m_failed || m_at == m_tokens.size() || ++m_depth > maxDepth) {
            m_failed = true;
            return Bits();
        }
        Bits bits;
        const Token& token = m_tokens[m_at++];
        if (token.op == '!' || token.op == '~') {
            bits = factor();
            const Bits all = constant(true);
            for (std::size_t k = 0; k < bits.size(); ++k)
                bits[k] ^= all[k];
        } else if (token.op == '(') {
            bits = orTerm();
            if (!next(')'))
                m_failed = true;
        } else if (token.op != 0) {
            m_failed = true;
        } else if (isConstant(token.name)) {
            bits = constant(token.name == String("1"));
        } else {
            bits = input(m_position.at(token.name.c_str()));
        }
        --m_depth;
        return bits;
    }

    const std::vector<Token>& m_tokens;
    const std::unordered_map<std::string, unsigned>& m_position;
    unsigned m_n;
    std::uint64_t m_combinations;
    std::size_t m_words;
    std::size_t m_at = 0;
    unsigned m_depth = 0;
    bool m_failed = false;
};

class TreeWriter
{
public:
    TreeWriter(const Bits& table, const std::vector<String>& selects) : m_table(table), m_selects(selects) {}

    String tree(std::uint64_t begin, std::uint64_t size, unsigned p) const
    {
        const bool first = value(begin);
        bool same = true;
        for (std::uint64_t j = begin + 1; same && j < begin + size; ++j)
            same = value(j) == first;
        if (same)
            return String(first ? "1'b1" : "1'b0");
        const std::uint64_t half = size / 2;
        const String one = tree(begin + half, half, p + 1);
        const String zero = tree(begin, half, p + 1);
        // Equal branches: the select does not matter here, and x on it
        // would merge two equal values.
        if (one == zero)
            return one;
        return m_selects[p] + " ? " + nested(one) + " : " + nested(zero);
    }

private:
    bool value(std::uint64_t j) const { return (m_table[j / 64] >> (j % 64)) & 1; }

    static String nested(const String& branch)
    {
        return branch.startsWith("1'b") ? branch : "(" + branch + ")";
    }

    const Bits& m_table;
    const std::vector<String>& m_selects;
};

} // namespace

String selectTree(const String& expression, const std::vector<String>& order,
                  const std::function<String(const String&)>& reference)
{
    const std::vector<Token> list = tokens(expression);
    // The inputs it names, in the select order.
    std::unordered_map<std::string, unsigned> named;
    std::vector<String> appearing;
    for (const Token& token : list) {
        if (token.op == 0 && !isConstant(token.name) && named.emplace(token.name.c_str(), 0).second)
            appearing.push_back(token.name);
    }
    std::vector<String> inputs;
    for (const String& name : order) {
        auto found = named.find(name.c_str());
        if (found != named.end() && found->second == 0) {
            inputs.push_back(name);
            found->second = 1;
        }
    }
    for (const String& name : appearing) {
        if (named[name.c_str()] == 0) {
            inputs.push_back(name);
            named[name.c_str()] = 1;
        }
    }
    if (list.empty() || inputs.size() > maxLutInputsLimit)
        return String();
    std::unordered_map<std::string, unsigned> position;
    std::vector<String> selects;
    for (unsigned p = 0; p < inputs.size(); ++p) {
        position[inputs[p].c_str()] = p;
        selects.push_back(reference(inputs[p]));
    }
    const unsigned n = static_cast<unsigned>(inputs.size());
    Evaluator evaluator(list, position, n);
    Bits table;
    if (!evaluator.table(table))
        return String();
    return TreeWriter(table, selects).tree(0, std::uint64_t(1) << n, 0);
}
