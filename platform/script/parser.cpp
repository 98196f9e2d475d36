/*
 * Turns a token list from the script lexer into an abstract syntax tree for a Pascal-style
 * language. It can parse either a whole program or a single host routine heading. One Parser
 * object walks the tokens with a cursor that never moves past the last token; the loops rely on
 * that last token being Tok::End. Recursive-descent methods, one per grammar rule, build Expr and
 * Stmt nodes and return them up the call chain. Every error throws CompileError at the current
 * token, so parsing stops at the first problem. Two limits keep input from growing without bound:
 * m_depth counts nested grammar calls, and grow() checks expression height.
 */
#include "platform/script/parser.h"

namespace kt::script {

using namespace ast;

namespace {

// Limit on the live count of nested parseStatement, parseExpr, parseFactor, parseType and
// parseRoutine calls that DepthGuard allows.
constexpr int kMaxNesting = 200;
// Largest height grow() accepts for a single expression node.
constexpr int kMaxExpressionHeight = 1000;

// Holds only a reference to the tokens, so the vector must outlive the Parser; the two free
// functions at the end keep each Parser for a single call.
class Parser {
public:
    explicit Parser(const std::vector<Token> &tokens) : m_tokens(tokens) {}

    // program = [ "program" ident ";" ] [ "uses" ident { "," ident } ";" ]
    //           { declSection | statement [ ";" ] } [ "." ]
    // Formulas are often bare statements, so declarations and statements may
    // follow each other in any order at the top level.
    Program parseProgram()
    {
        // A header of "program Name;" or "uses A, B;" is checked for form only: the names are read
        // and dropped, and nothing from them goes into the result.
        Program program;
        if (accept(Tok::Program)) {
            expectIdent();
            expect(Tok::Semicolon);
        }
        if (accept(Tok::Uses)) {
            do
                expectIdent();
            while (accept(Tok::Comma));
            expect(Tok::Semicolon);
        }
        while (!at(Tok::End)) {
            if (isDeclStart()) {
                parseDeclSection(program.decls);
                continue;
            }
            // A program may end at End with no dot, or at a dot; the dot stops the loop even when
            // tokens remain.
            if (accept(Tok::Dot))
                break;   // text after the final "end." is not read, as in Delphi
            if (accept(Tok::Semicolon))
                continue;
            program.main.push_back(parseStatement());
            // After a top-level statement only ';', '.' or the end of text may follow. For example
            // "x := 1 y := 2" fails at 'y', while "x := 1" with nothing after it is accepted.
            if (!at(Tok::Semicolon) && !at(Tok::Dot) && !at(Tok::End))
                fail(QStringLiteral("';' expected but %1 found").arg(describe(cur())));
        }
        return program;
    }

    // hostHeading = ("function" | "procedure") ident [ "(" hostParams ")" ] [ ":" type ] [ ";" ]
    std::shared_ptr<Routine> parseHostHeading()
    {
        // Parses a heading that stands alone. The token list must hold nothing else, because after
        // the optional ';' anything but End is an error.
        auto routine = std::make_shared<Routine>();
        routine->pos = cur().pos;
        if (!at(Tok::Function) && !at(Tok::Procedure))
            fail(QStringLiteral("'function' or 'procedure' expected"));
        // next() returns the keyword it consumes. This first value is replaced below once the
        // result type is known.
        routine->isFunction = next().kind == Tok::Function;
        const Token &name = expectIdent();
        routine->name = name.name;
        routine->spelling = name.text;
        if (accept(Tok::LParen)) {
            // hostParams = paramGroup { anyToken paramGroup }
            while (!at(Tok::RParen)) {
                parseParamGroup(routine->params);
                if (at(Tok::RParen))
                    break;
                if (at(Tok::End))
                    fail(QStringLiteral("')' expected but %1 found").arg(describe(cur())));
                // The separator between groups can be any token, ';' or ',' alike. A stray End is
                // caught just above so the loop cannot spin on the last token.
                next();  // any single separator
            }
            expect(Tok::RParen);
        }
        // A result type makes a function of a procedure, too: the library
        // declares "procedure XFunction(…):variant".
        if (accept(Tok::Colon))
            routine->result = parseType();
        // "function F" with no result type gets VARIANT. Then isFunction is recomputed from the
        // result alone, so "procedure P: integer" also becomes a function. A procedure with no
        // colon stays a procedure.
        if (routine->isFunction && !routine->result) {
            routine->result = std::make_shared<TypeSpec>();
            routine->result->name = QStringLiteral("VARIANT");
        }
        routine->isFunction = routine->result != nullptr;
        accept(Tok::Semicolon);
        if (!at(Tok::End))
            fail(QStringLiteral("End of declaration expected but %1 found").arg(describe(cur())));
        return routine;
    }

private:
    // ---- token helpers ---------------------------------------------------

    const Token &cur() const { return m_tokens[m_pos]; }
    // Clamps to the last token, so looking ahead past the end always sees the final token (End)
    // and never reads out of range.
    const Token &peek(int ahead = 1) const
    {
        const size_t i = std::min(m_pos + ahead, m_tokens.size() - 1);
        return m_tokens[i];
    }
    bool at(Tok kind) const { return cur().kind == kind; }
    // Compares against the token's name, not its text, and the callers pass the word in upper
    // case, e.g. "FORWARD" or "ON". It is used for words that act as keywords only in one place
    // and are otherwise ordinary identifiers.
    bool atIdent(const char *upperName) const { return at(Tok::Ident) && cur().name == QLatin1String(upperName); }
    // Returns the token it moves off. On the last token the cursor stays put, so any number of
    // reads after the end keep returning that token.
    const Token &next()
    {
        const Token &t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    bool accept(Tok kind)
    {
        if (!at(kind))
            return false;
        next();
        return true;
    }
    static QString describe(const Token &t)
    {
        // End tokens print as "end of text", and every other token prints as its source text in
        // single quotes, e.g. 'then'.
        return t.kind == Tok::End ? QStringLiteral("end of text") : QLatin1Char('\'') + t.text + QLatin1Char('\'');
    }
    [[noreturn]] void fail(const QString &message) const { failAt(cur(), message); }
    [[noreturn]] void failAt(const Token &t, const QString &message) const
    {
        // The error carries the token's position and a display form of it, which is separate from
        // the message text.
        throw CompileError(t.pos, message, tokenDisplay(t));
    }
    // Returns the consumed token so callers can read its name or position straight away. The
    // reference stays valid because the token vector is never changed while parsing.
    const Token &expect(Tok kind)
    {
        if (!at(kind))
            fail(QStringLiteral("%1 expected but %2 found").arg(tokenKindText(kind), describe(cur())));
        return next();
    }
    const Token &expectIdent()
    {
        if (!at(Tok::Ident))
            fail(QStringLiteral("Identifier expected but %1 found").arg(describe(cur())));
        return next();
    }

    // Scoped counter: the constructor raises m_depth and throws once it passes kMaxNesting, and
    // the destructor lowers it when the guarded parse method returns or unwinds.
    struct DepthGuard {
        explicit DepthGuard(Parser &p) : p(p)
        {
            if (++p.m_depth > kMaxNesting)
                p.fail(QStringLiteral("Nesting too deep"));
        }
        ~DepthGuard() { --p.m_depth; }
        Parser &p;
    };

    // Makes an expression node with only its kind and position set; callers fill the rest in.
    ExprPtr makeExpr(ExprKind kind, SourcePos pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }

    // Gives `parent` the height of its children plus one; a left-deep chain
    // (a + b + c …, x.y[1](2)…) grows without nesting, so it is bounded here.
    void grow(Expr &parent)
    {
        // Takes the tallest of the three fixed child slots and the items list, skipping empty
        // slots. For "a + b + c" the inner '+' sits one above a and b, and the outer one sits one
        // above that. This catches long flat chains that never pass through DepthGuard.
        int h = 0;
        for (const ExprPtr *child : {&parent.a, &parent.b, &parent.c})
            if (*child)
                h = std::max(h, (*child)->height);
        for (const ExprPtr &item : parent.items)
            h = std::max(h, item->height);
        parent.height = h + 1;
        if (parent.height > kMaxExpressionHeight)
            throw CompileError(parent.pos, QStringLiteral("Expression too complex"), tokenDisplay(cur()));
    }

    StmtPtr makeStmt(StmtKind kind, SourcePos pos)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->pos = pos;
        return s;
    }

    // ---- declarations ----------------------------------------------------

    bool isDeclStart() const
    {
        // These five keywords start a declaration section; parseDeclSection treats anything here
        // other than const, var or type as a routine.
        return at(Tok::Const) || at(Tok::Var) || at(Tok::Type) || at(Tok::Procedure) || at(Tok::Function);
    }

    // declSection = constSection | varSection | typeSection | routineDecl
    void parseDeclSection(std::vector<Decl> &decls)
    {
        // A section ends where the next line no longer reads as a declaration,
        // so that statements may follow a section directly.
        if (accept(Tok::Const)) {
            // After the first entry, another entry is read only while the tokens look like "name
            // =" or "name :". A following "x := 1" therefore ends the section, because ':=' is a
            // single Assign token.
            do
                decls.emplace_back(parseConstDecl());
            while (at(Tok::Ident) && (peek().kind == Tok::Eq || peek().kind == Tok::Colon));
        } else if (accept(Tok::Var)) {
            // A var entry continues on "name ," or "name :". For example "var a, b: integer; c:
            // string;" reads two entries, then stops at a statement.
            do
                decls.emplace_back(parseVarDecl());
            while (at(Tok::Ident) && (peek().kind == Tok::Comma || peek().kind == Tok::Colon));
        } else if (accept(Tok::Type)) {
            do
                decls.emplace_back(parseTypeDecl());
            while (at(Tok::Ident) && peek().kind == Tok::Eq);
        } else {
            // Reached with the cursor on 'procedure' or 'function'; parseRoutine consumes that
            // keyword itself.
            decls.emplace_back(parseRoutine());
        }
    }

    // constDecl = ident [ ":" type ] "=" expr ";"
    ConstDecl parseConstDecl()
    {
        ConstDecl d;
        const Token &name = expectIdent();
        d.pos = name.pos;
        d.name = name.name;
        d.spelling = name.text;
        // The type is optional, as in "const Max = 10;" versus "const Max: integer = 10;".
        if (accept(Tok::Colon))
            d.type = parseType();
        expect(Tok::Eq);
        d.value = parseExpr();
        expect(Tok::Semicolon);
        return d;
    }

    // varDecl = ident { "," ident } ":" type [ "=" expr ] ";"
    VarDecl parseVarDecl()
    {
        VarDecl d;
        // The position is that of the first name, taken before any name is consumed.
        d.pos = cur().pos;
        do {
            const Token &name = expectIdent();
            // Each name keeps its own position; all of them share the single type and initializer
            // parsed below.
            d.names.emplace_back(name.name, name.pos);
            d.spellings.push_back(name.text);
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        d.type = parseType();
        // An optional "= expr" after the type becomes the initializer, as in "var n: integer =
        // 5;".
        if (accept(Tok::Eq))
            d.init = parseExpr();
        expect(Tok::Semicolon);
        return d;
    }

    // typeDecl = ident "=" type ";"
    TypeDecl parseTypeDecl()
    {
        TypeDecl d;
        const Token &name = expectIdent();
        d.pos = name.pos;
        d.name = name.name;
        expect(Tok::Eq);
        d.type = parseType();
        expect(Tok::Semicolon);
        return d;
    }

    // type = ident [ "[" expr "]" ]
    //      | "array" [ "[" expr ".." expr { "," expr ".." expr } "]" ] "of" type
    TypeSpecPtr parseType()
    {
        // Guarded because "array of array of …" recurses through this method once per level.
        DepthGuard guard(*this);
        auto t = std::make_shared<TypeSpec>();
        t->pos = cur().pos;
        if (accept(Tok::Array)) {
            t->isArray = true;
            if (accept(Tok::LBracket)) {
                do {
                    // Each "low..high" pair is one dimension, so "array[1..3, 0..9] of integer"
                    // gives two bounds. Having no brackets at all marks a dynamic array.
                    std::shared_ptr<Expr> low = parseExpr();
                    expect(Tok::DotDot);
                    std::shared_ptr<Expr> high = parseExpr();
                    t->bounds.emplace_back(low, high);
                } while (accept(Tok::Comma));
                expect(Tok::RBracket);
            } else {
                t->dynamic = true;
            }
            expect(Tok::Of);
            t->element = parseType();
            return t;
        }
        // record and set types are rejected here, before the identifier branch below can read
        // them.
        if (at(Tok::Record) || at(Tok::Set))
            fail(QStringLiteral("%1 types are not supported").arg(describe(cur())));
        t->name = expectIdent().name;
        // string[20]: the length is not enforced, the text is an ordinary string
        if (t->name == QLatin1String("STRING") && accept(Tok::LBracket)) {
            // The length expression is parsed for syntax and then dropped, so "string[20]" gives
            // the same TypeSpec as "string".
            parseExpr();
            expect(Tok::RBracket);
        }
        return t;
    }

    // routineDecl = ("procedure" | "function") ident [ "(" params ")" ] [ ":" type ] ";"
    //               ( "forward" ";" | { declSection } compound ";" )
    // The declarations may hold routines, nested to any depth.
    std::shared_ptr<Routine> parseRoutine()
    {
        DepthGuard guard(*this);
        auto r = std::make_shared<Routine>();
        // The cursor is on 'procedure' or 'function' when called, so the consumed keyword decides
        // the kind. A function must then have ": type".
        r->isFunction = next().kind == Tok::Function;
        const Token &name = expectIdent();
        r->pos = name.pos;
        r->name = name.name;
        r->spelling = name.text;
        if (accept(Tok::LParen)) {
            // params = paramGroup { ";" paramGroup }
            if (!at(Tok::RParen)) {
                // Groups are separated by ';', as in "(a, b: integer; var s: string)". Empty
                // parentheses give no parameters.
                do
                    parseParamGroup(r->params);
                while (accept(Tok::Semicolon));
            }
            expect(Tok::RParen);
        }
        if (r->isFunction) {
            expect(Tok::Colon);
            r->result = parseType();
        }
        expect(Tok::Semicolon);
        // "forward;" ends the declaration with no local declarations and no body.
        if (atIdent("FORWARD")) {
            next();
            expect(Tok::Semicolon);
            r->forward = true;
            return r;
        }
        // Local declarations, nested routines among them, may come before the body in any number
        // of sections.
        while (isDeclStart())
            parseDeclSection(r->decls);
        if (!at(Tok::Begin))
            fail(QStringLiteral("'begin' expected but %1 found").arg(describe(cur())));
        // The 'begin' check above makes parseStatement take the compound branch, so the body is
        // always a Compound statement.
        r->body = parseStatement();
        expect(Tok::Semicolon);
        return r;
    }

    // paramGroup = [ "var" | "const" | "out" ] ident { "," ident } [ ":" type ] [ "=" expr ]
    void parseParamGroup(std::vector<Param> &params)
    {
        ParamMode mode = ParamMode::Value;
        if (accept(Tok::Var))
            mode = ParamMode::Var;
        else if (accept(Tok::Const))
            mode = ParamMode::Const;
        else if (accept(Tok::Out))
            mode = ParamMode::Out;
        // Names are first collected on their own, because the type and default come after all of
        // them.
        std::vector<Param> group;
        do {
            const Token &name = expectIdent();
            Param p;
            p.pos = name.pos;
            p.name = name.name;
            p.spelling = name.text;
            p.mode = mode;
            group.push_back(p);
        } while (accept(Tok::Comma));
        TypeSpecPtr type;
        if (accept(Tok::Colon)) {
            type = parseType();
        } else {
            // An untyped group gets a VARIANT type positioned at its first name.
            type = std::make_shared<TypeSpec>();
            type->pos = group.front().pos;
            type->name = QStringLiteral("VARIANT");   // an untyped parameter takes anything
        }
        std::shared_ptr<Expr> def;
        if (accept(Tok::Eq))
            def = parseExpr();
        // Every parameter in the group points to the same TypeSpec and the same default
        // expression, which is empty when there is no "= expr".
        for (Param &p : group) {
            p.type = type;
            p.defaultValue = def;
            params.push_back(std::move(p));
        }
    }

    // ---- statements ------------------------------------------------------

    // stmtList = statement { ";" statement }
    std::vector<StmtPtr> parseStatementList(std::initializer_list<Tok> terminators)
    {
        std::vector<StmtPtr> list;
        for (;;) {
            // parseStatement returns an Empty statement when it sees a terminator, so "begin end"
            // gives a one-item list. A trailing ';' before 'end' adds one more Empty statement.
            list.push_back(parseStatement());
            if (accept(Tok::Semicolon))
                continue;
            for (Tok t : terminators)
                if (at(t))
                    return list;
            // Two statements without a ';' between them, as in "begin a b end", end up here.
            fail(QStringLiteral("';' expected but %1 found").arg(describe(cur())));
        }
    }

    // statement = [ assignment | callStatement | compound | ifStatement | caseStatement
    //             | forStatement | whileStatement | repeatStatement | tryStatement
    //             | raiseStatement | "break" | "continue" | exitStatement ]
    StmtPtr parseStatement()
    {
        DepthGuard guard(*this);
        const SourcePos pos = cur().pos;
        // The switch handles statements that start with a keyword. Assignments and calls fall
        // through to the designator parsing after it.
        switch (cur().kind) {
        case Tok::Begin: return parseCompound();
        case Tok::If: return parseIf();
        case Tok::Case: return parseCase();
        case Tok::For: return parseFor();
        case Tok::While: return parseWhile();
        case Tok::Repeat: return parseRepeat();
        case Tok::Try: return parseTry();
        case Tok::Raise: {
            next();
            auto s = makeStmt(StmtKind::Raise, pos);
            // raise without an expression re-raises. The expression is skipped when the next token
            // could only end the statement.
            if (!at(Tok::Semicolon) && !at(Tok::EndKw) && !at(Tok::Else) && !at(Tok::Except)
                && !at(Tok::Finally) && !at(Tok::Until) && !at(Tok::End))
                s->value = parseExpr();
            return s;
        }
        case Tok::Semicolon: case Tok::EndKw: case Tok::Else: case Tok::Until:
        case Tok::Except: case Tok::Finally: case Tok::End: case Tok::Dot:
            // The Empty statement consumes nothing, which lets empty statements appear before
            // 'end', 'else', 'until' and similar tokens.
            return makeStmt(StmtKind::Empty, pos);
        case Tok::Goto: case Tok::With:
            // fail() does not return, so this case never falls into the next one.
            fail(QStringLiteral("%1 is not supported").arg(describe(cur())));
        case Tok::Ident:
            // Break, Continue and Exit are ordinary identifiers that are recognised only when not
            // followed by ':='. So "Exit := 1" is still an assignment.
            if (peek().kind != Tok::Assign) {
                if (cur().name == QLatin1String("BREAK")) {
                    next();
                    return makeStmt(StmtKind::Break, pos);
                }
                if (cur().name == QLatin1String("CONTINUE")) {
                    next();
                    return makeStmt(StmtKind::Continue, pos);
                }
                if (cur().name == QLatin1String("EXIT")) {
                    // exitStatement = "exit" [ "(" [ expr ] ")" ]
                    next();
                    auto s = makeStmt(StmtKind::Exit, pos);
                    if (accept(Tok::LParen)) {
                        if (!at(Tok::RParen))
                            s->value = parseExpr();
                        expect(Tok::RParen);
                    }
                    return s;
                }
            }
            break;
        default:
            break;
        }
        // assignment    = designator ":=" expr
        // callStatement = designator
        ExprPtr target = parseExpr();
        // The left side can be any expression; this parser does not check whether it can be
        // assigned to.
        if (accept(Tok::Assign)) {
            auto s = makeStmt(StmtKind::Assign, pos);
            s->target = std::move(target);
            s->value = parseExpr();
            return s;
        }
        if (at(Tok::Eq) || at(Tok::Colon))
            fail(QStringLiteral("':=' expected but %1 found").arg(describe(cur())));
        // Without ':=' the parsed expression is kept as a call statement, e.g. "Beep" or
        // "List.Add(x)".
        auto s = makeStmt(StmtKind::Call, pos);
        s->value = std::move(target);
        return s;
    }

    // compound = "begin" stmtList "end"
    StmtPtr parseCompound()
    {
        auto s = makeStmt(StmtKind::Compound, cur().pos);
        expect(Tok::Begin);
        s->body = parseStatementList({Tok::EndKw});
        expect(Tok::EndKw);
        return s;
    }

    // ifStatement = "if" expr "then" statement [ "else" statement ]
    StmtPtr parseIf()
    {
        // A nested if takes the first 'else' it meets, so an 'else' belongs to the innermost
        // unfinished if.
        auto s = makeStmt(StmtKind::If, next().pos);
        s->cond = parseExpr();
        expect(Tok::Then);
        s->thenBranch = parseStatement();
        if (accept(Tok::Else))
            s->elseBranch = parseStatement();
        return s;
    }

    // caseStatement = "case" expr "of" caseBranch { ";" caseBranch } [ ";" ]
    //                 [ ("else" | "otherwise") stmtList ] [ ";" ] "end"
    // caseBranch    = caseLabel { "," caseLabel } ":" statement
    // caseLabel     = rangeItem
    StmtPtr parseCase()
    {
        auto s = makeStmt(StmtKind::Case, next().pos);
        s->cond = parseExpr();
        expect(Tok::Of);
        // Branches are read until 'end', 'else' or 'otherwise'. A missing ';' after a branch ends
        // the list, and 'end' or the else part must come next.
        while (!at(Tok::EndKw) && !at(Tok::Else) && !atIdent("OTHERWISE")) {
            CaseBranch branch;
            // Labels may be values or ranges, as in "1, 3..5: s".
            do
                branch.labels.push_back(parseRangeItem());
            while (accept(Tok::Comma));
            expect(Tok::Colon);
            branch.body = parseStatement();
            s->branches.push_back(std::move(branch));
            if (!accept(Tok::Semicolon))
                break;
        }
        // The comma expression consumes the OTHERWISE identifier only when it is present, so both
        // words open the same fallback part.
        if (accept(Tok::Else) || (atIdent("OTHERWISE") && (next(), true))) {
            // The fallback statements go into otherwise. Like a statement list they are separated
            // by ';', and a trailing ';' before 'end' is allowed.
            while (!at(Tok::EndKw)) {
                s->otherwise.push_back(parseStatement());
                if (!accept(Tok::Semicolon))
                    break;
            }
        }
        expect(Tok::EndKw);
        return s;
    }

    // forStatement = "for" ident ":=" expr ( "to" | "downto" ) expr "do" statement
    StmtPtr parseFor()
    {
        auto s = makeStmt(StmtKind::For, next().pos);
        const Token &var = expectIdent();
        // The loop variable is stored as a plain Name expression in target, its start in value and
        // its limit in limit; downto records the direction.
        s->target = makeExpr(ExprKind::Name, var.pos);
        s->target->name = var.name;
        s->target->spelling = var.text;
        expect(Tok::Assign);
        s->value = parseExpr();
        if (accept(Tok::Downto))
            s->downto = true;
        else
            expect(Tok::To);
        s->limit = parseExpr();
        expect(Tok::Do);
        s->thenBranch = parseStatement();
        return s;
    }

    // whileStatement = "while" expr "do" statement
    StmtPtr parseWhile()
    {
        auto s = makeStmt(StmtKind::While, next().pos);
        s->cond = parseExpr();
        expect(Tok::Do);
        s->thenBranch = parseStatement();
        return s;
    }

    // repeatStatement = "repeat" stmtList "until" expr
    StmtPtr parseRepeat()
    {
        auto s = makeStmt(StmtKind::Repeat, next().pos);
        // repeat needs no begin/end: its statements run up to 'until', and the condition follows
        // it.
        s->body = parseStatementList({Tok::Until});
        expect(Tok::Until);
        s->cond = parseExpr();
        return s;
    }

    // tryStatement = "try" stmtList ( "except" handlerPart | "finally" stmtList ) "end"
    // handlerPart  = handler { [";"] handler } [ "else" stmtList ] | stmtList
    // handler      = "on" [ ident ":" ] ident "do" statement
    StmtPtr parseTry()
    {
        const SourcePos pos = next().pos;
        std::vector<StmtPtr> guarded = parseStatementList({Tok::Except, Tok::Finally});
        // A finally part goes into otherwise, next to the guarded statements in body.
        if (accept(Tok::Finally)) {
            auto s = makeStmt(StmtKind::TryFinally, pos);
            s->body = std::move(guarded);
            s->otherwise = parseStatementList({Tok::EndKw});
            expect(Tok::EndKw);
            return s;
        }
        expect(Tok::Except);
        auto s = makeStmt(StmtKind::TryExcept, pos);
        s->body = std::move(guarded);
        // Handlers are used only when the except part starts with 'on'. Otherwise the whole part
        // is a plain statement list kept in otherwise.
        if (atIdent("ON")) {
            while (atIdent("ON")) {
                Handler h;
                h.pos = next().pos;
                const Token &first = expectIdent();
                // "on E: Exception do" binds a variable, while "on Exception do" gives only the
                // type name.
                if (accept(Tok::Colon)) {
                    h.variable = first.name;
                    h.typeName = expectIdent().name;
                } else {
                    h.typeName = first.name;
                }
                expect(Tok::Do);
                h.body = parseStatement();
                s->handlers.push_back(std::move(h));
                // A ';' between handlers is optional, and the loop ends at the first token that is
                // not 'on'.
                accept(Tok::Semicolon);
            }
            if (accept(Tok::Else))
                s->otherwise = parseStatementList({Tok::EndKw});
        } else {
            s->otherwise = parseStatementList({Tok::EndKw});
        }
        expect(Tok::EndKw);
        return s;
    }

    // ---- expressions -----------------------------------------------------

    static bool isRelational(Tok t)
    {
        return t == Tok::Eq || t == Tok::NotEq || t == Tok::Less || t == Tok::Greater
            || t == Tok::LessEq || t == Tok::GreaterEq || t == Tok::In;
    }

    // Every binary node passes through grow(), so long operator chains are counted against
    // kMaxExpressionHeight.
    ExprPtr binary(Tok op, SourcePos pos, ExprPtr a, ExprPtr b)
    {
        auto e = makeExpr(ExprKind::Binary, pos);
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        grow(*e);
        return e;
    }

    // expr = simpleExpr [ ( "=" | "<>" | "<" | ">" | "<=" | ">=" | "in" ) simpleExpr ]
    ExprPtr parseExpr()
    {
        // Together with parseSimpleExpr, parseTerm and parseFactor this sets precedence from
        // lowest to highest: relational, additive, multiplicative, unary. Each loop builds a
        // left-deep tree, so "a - b - c" is (a - b) - c.
        DepthGuard guard(*this);
        ExprPtr left = parseSimpleExpr();
        // Comparisons also chain left to right, so "a < b = c" reads as (a < b) = c.
        while (isRelational(cur().kind)) {
            const Token &op = next();
            left = binary(op.kind, op.pos, std::move(left), parseSimpleExpr());
        }
        return left;
    }

    // simpleExpr = term { ( "+" | "-" | "or" | "xor" ) term }
    ExprPtr parseSimpleExpr()
    {
        ExprPtr left = parseTerm();
        while (at(Tok::Plus) || at(Tok::Minus) || at(Tok::Or) || at(Tok::Xor)) {
            const Token &op = next();
            left = binary(op.kind, op.pos, std::move(left), parseTerm());
        }
        return left;
    }

    // term = factor { ( "*" | "/" | "div" | "mod" | "and" | "shl" | "shr" ) factor }
    ExprPtr parseTerm()
    {
        ExprPtr left = parseFactor();
        while (at(Tok::Star) || at(Tok::Slash) || at(Tok::Div) || at(Tok::Mod) || at(Tok::And)
               || at(Tok::Shl) || at(Tok::Shr)) {
            const Token &op = next();
            left = binary(op.kind, op.pos, std::move(left), parseFactor());
        }
        return left;
    }

    // factor = ( "not" | "-" | "+" ) factor | primary
    ExprPtr parseFactor()
    {
        // Guarded because unary operators recurse here directly, as in "not not x" or "- -1".
        DepthGuard guard(*this);
        if (at(Tok::Not) || at(Tok::Minus) || at(Tok::Plus)) {
            const Token &op = next();
            auto e = makeExpr(ExprKind::Unary, op.pos);
            e->op = op.kind;
            e->a = parseFactor();
            grow(*e);
            return e;
        }
        return parsePrimary();
    }

    // primary = number | string | "nil" | "(" expr ")" | setCtor | designator
    // setCtor = "[" [ rangeItem { "," rangeItem } ] "]"
    ExprPtr parsePrimary()
    {
        const Token &t = cur();
        switch (t.kind) {
        case Tok::Int: {
            auto e = makeExpr(ExprKind::IntLit, t.pos);
            // Literal values come from the lexer's token fields; the node only copies them.
            e->intValue = next().intValue;
            return e;
        }
        case Tok::Float: {
            auto e = makeExpr(ExprKind::FloatLit, t.pos);
            e->floatValue = next().floatValue;
            return e;
        }
        case Tok::Str: {
            auto e = makeExpr(ExprKind::StrLit, t.pos);
            e->strValue = next().strValue;
            return e;
        }
        case Tok::Nil:
            next();
            return makeExpr(ExprKind::Nil, t.pos);
        case Tok::LParen: {
            // Parentheses make no node of their own: they return the inner expression, and its
            // nesting is guarded by parseExpr.
            next();
            ExprPtr e = parseExpr();
            expect(Tok::RParen);
            return e;
        }
        case Tok::LBracket: {
            auto e = makeExpr(ExprKind::SetCtor, next().pos);
            if (!at(Tok::RBracket)) {
                do
                    e->items.push_back(parseRangeItem());
                while (accept(Tok::Comma));
            }
            expect(Tok::RBracket);
            grow(*e);
            return e;
        }
        case Tok::Ident:
            return parseDesignator();
        default:
            // Tokens that cannot start an expression, such as 'then' or End, fail here.
            fail(QStringLiteral("Expression expected but %1 found").arg(describe(t)));
        }
    }

    // rangeItem = expr [ ".." expr ]
    ExprPtr parseRangeItem()
    {
        ExprPtr item = parseExpr();
        if (!at(Tok::DotDot))
            return item;
        // The range node takes the position of its low end, as in "3..5".
        auto range = makeExpr(ExprKind::Range, item->pos);
        next();
        range->a = std::move(item);
        range->b = parseExpr();
        grow(*range);
        return range;
    }

    // designator = ident { "." ident | "[" expr { "," expr } "]" | "(" [ arg { "," arg } ] ")" }
    // arg        = expr [ ":" expr [ ":" expr ] ]      (widths only mean something to Write)
    ExprPtr parseDesignator()
    {
        const Token &name = expectIdent();
        auto e = makeExpr(ExprKind::Name, name.pos);
        e->name = name.name;
        e->spelling = name.text;
        for (;;) {
            // A dot is read as member access only when an identifier follows. A final "end." dot,
            // or one before End, is left for the caller.
            if (at(Tok::Dot) && peek().kind == Tok::Ident) {
                next();
                const Token &member = next();
                auto m = makeExpr(ExprKind::Member, member.pos);
                m->name = member.name;
                m->spelling = member.text;
                m->a = std::move(e);
                grow(*m);
                e = std::move(m);
            } else if (at(Tok::LBracket)) {
                // Several indexes in one pair of brackets, as in "m[i, j]", become items of a
                // single Index node.
                auto ix = makeExpr(ExprKind::Index, next().pos);
                ix->a = std::move(e);
                do
                    ix->items.push_back(parseExpr());
                while (accept(Tok::Comma));
                expect(Tok::RBracket);
                grow(*ix);
                e = std::move(ix);
            } else if (at(Tok::LParen)) {
                next();
                // The call takes its position from the callee expression, not from the '(' token.
                auto call = makeExpr(ExprKind::Call, e->pos);   // errors point at the routine's name
                call->a = std::move(e);
                if (!at(Tok::RParen)) {
                    do {
                        ExprPtr arg = parseExpr();
                        // "Write(x:8:2)" wraps x in a WriteArg with width b and precision c; with
                        // only one colon, c stays empty.
                        if (at(Tok::Colon)) {
                            auto w = makeExpr(ExprKind::WriteArg, next().pos);
                            w->a = std::move(arg);
                            w->b = parseExpr();
                            if (accept(Tok::Colon))
                                w->c = parseExpr();
                            grow(*w);
                            arg = std::move(w);
                        }
                        call->items.push_back(std::move(arg));
                    } while (accept(Tok::Comma));
                }
                expect(Tok::RParen);
                grow(*call);
                e = std::move(call);
            } else {
                return e;
            }
        }
    }

    const std::vector<Token> &m_tokens;
    size_t m_pos = 0;
    // Current nesting depth, kept up to date by DepthGuard.
    int m_depth = 0;
};

} // namespace

ast::Program parseProgram(const std::vector<Token> &tokens)
{
    // A new Parser is made for each call, so the cursor and depth always start from zero.
    return Parser(tokens).parseProgram();
}

std::shared_ptr<ast::Routine> parseHostHeading(const std::vector<Token> &tokens)
{
    // Uses the same kind of token list, but accepts only one routine heading followed by End.
    return Parser(tokens).parseHostHeading();
}

} // namespace kt::script
