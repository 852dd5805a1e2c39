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
        for (unsigned p = 0; p < n; ++p)
            m_inputs.push_back(input(p));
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
        Bits bits;
        do {
            // A product of inputs, as every term of a LUT's text, sets its
            // combinations directly: a table per input for each of its
            // literals would cost 2^n each.
            std::uint64_t mask = 0, value = 0;
            if (product(mask, value)) {
                if (bits.empty())
                    bits = constant(false);
                const std::uint64_t free = (m_combinations - 1) & ~mask;
                for (std::uint64_t rest = free;; rest = (rest - 1) & free) {
                    const std::uint64_t j = value | rest;
                    bits[j / 64] |= std::uint64_t(1) << (j % 64);
                    if (rest == 0)
                        break;
                }
                continue;
            }
            const Bits other = xorTerm();
            if (bits.empty())
                bits = other;
            for (std::size_t k = 0; k < bits.size() && k < other.size(); ++k)
                bits[k] |= other[k];
        } while (!m_failed && next('|'));
        return bits;
    }

    // A term of the next tokens that is a product of inputs, alone or
    // negated ("( !A & B )", "A"), ended by "|", ")" or the end: the bits it
    // fixes and their values, the tokens taken. False, nothing taken, for
    // another term.
    bool product(std::uint64_t& mask, std::uint64_t& value)
    {
        std::size_t at = m_at;
        const bool open = at < m_tokens.size() && m_tokens[at].op == '(';
        at += open ? 1 : 0;
        while (true) {
            const bool negated = at < m_tokens.size() && (m_tokens[at].op == '!' || m_tokens[at].op == '~');
            at += negated ? 1 : 0;
            if (at >= m_tokens.size() || m_tokens[at].op != 0 || isConstant(m_tokens[at].name))
                return false;
            const std::uint64_t bit = std::uint64_t(1) << (m_n - 1 - m_position.at(m_tokens[at++].name.c_str()));
            // The same input twice: 0 when the literals differ.
            if ((mask & bit) && ((value & bit) != 0) == negated)
                return false;
            mask |= bit;
            value |= negated ? 0 : bit;
            if (at < m_tokens.size() && m_tokens[at].op == '&') {
                ++at;
                continue;
            }
            break;
        }
        if (open) {
            if (at >= m_tokens.size() || m_tokens[at].op != ')')
                return false;
            ++at;
        }
        if (at < m_tokens.size() && m_tokens[at].op != '|' && m_tokens[at].op != ')')
            return false;
        m_at = at;
        return true;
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
            bits = m_inputs[m_position.at(token.name.c_str())];
        }
        --m_depth;
        return bits;
    }

    const std::vector<Token>& m_tokens;
    const std::unordered_map<std::string, unsigned>& m_position;
    unsigned m_n;
    std::uint64_t m_combinations;
    std::size_t m_words;
    std::vector<Bits> m_inputs; // the table of each input alone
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
