// Every class name a component gives an element has a rule in some style sheet of the front end,
// so no screen is left to the browser's defaults. A class that only marks a state or a hook for
// scripts and tests, and is meant to draw nothing of its own, is listed below with the reason.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

/** Classes that carry no look of their own, and why. */
const stateOnlyClasses = new Map<string, string>([
  ['cjk-open', 'an opening bracket of prepared reading text, which lineStartBrackets looks at after layout to mark one that starts a line'],
  ['cjk-text', 'a run of prepared reading text, whose lines measureLines reads after layout'],
  ['landing-top-bar', 'the bar over the bookshelf, drawn as every top bar; tests find the landing by it'],
  ['cjk-spread', 'a line of reading text justified by letter spacing, given as its own style by CjkText'],
]);

function filesUnder(dir: string, pattern: RegExp): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'public' || entry.name === 'node_modules' ? [] : filesUnder(full, pattern);
    return pattern.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [full] : [];
  });
}

interface UsedClass {
  /** A whole class name, or the fixed start of one whose end is computed (`tone-${kind}`). */
  name: string;
  prefix: boolean;
  file: string;
}

const classAttribute = /classname$/i;

/** The class names an expression can produce: its literal words, followed through local constants,
    conditions, joins and template texts. A word cut by a `${…}` is a prefix. */
function classesOf(expression: ts.Expression, source: ts.SourceFile, seen = new Set<ts.Node>()): { name: string; prefix: boolean }[] {
  if (seen.has(expression)) return [];
  seen.add(expression);
  const words = (text: string, openEnd: boolean) => {
    const parts = text.split(/\s+/).filter(Boolean);
    return parts.map((name, index) => ({ name, prefix: openEnd && index === parts.length - 1 && !/\s$/.test(text) }));
  };
  const inner = (node: ts.Expression) => classesOf(node, source, seen);
  if (ts.isStringLiteral(expression) || ts.isNoSubstitutionTemplateLiteral(expression)) return words(expression.text, false);
  if (ts.isTemplateExpression(expression)) {
    return [
      ...words(expression.head.text, true),
      ...expression.templateSpans.flatMap((span) => [...inner(span.expression), ...words(span.literal.text, ts.isTemplateMiddle(span.literal))]),
    ];
  }
  if (ts.isParenthesizedExpression(expression) || ts.isAsExpression(expression) || ts.isNonNullExpression(expression)) return inner(expression.expression);
  if (ts.isConditionalExpression(expression)) return [...inner(expression.whenTrue), ...inner(expression.whenFalse)];
  if (ts.isBinaryExpression(expression)) return [...inner(expression.left), ...inner(expression.right)];
  if (ts.isArrayLiteralExpression(expression)) return expression.elements.flatMap((e) => (ts.isExpression(e) ? inner(e) : []));
  if (ts.isCallExpression(expression)) {
    const callee = expression.expression;
    const fromCallee = ts.isPropertyAccessExpression(callee) ? inner(callee.expression) : [];
    return [...fromCallee, ...expression.arguments.flatMap((a) => inner(a))];
  }
  if (ts.isObjectLiteralExpression(expression)) {
    return expression.properties.flatMap((p) => (ts.isPropertyAssignment(p) ? inner(p.initializer) : []));
  }
  if (ts.isElementAccessExpression(expression)) return inner(expression.expression);
  if (ts.isIdentifier(expression)) {
    const found: { name: string; prefix: boolean }[] = [];
    const visit = (node: ts.Node) => {
      if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.name.text === expression.text && node.initializer) {
        found.push(...inner(node.initializer));
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
    return found;
  }
  return [];
}

function usedClasses(): UsedClass[] {
  const used: UsedClass[] = [];
  for (const file of filesUnder(webRoot, /\.tsx?$/)) {
    const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
    const add = (expression: ts.Expression) => {
      for (const c of classesOf(expression, source)) used.push({ ...c, file: path.relative(webRoot, file) });
    };
    const visit = (node: ts.Node) => {
      if (ts.isJsxAttribute(node) && classAttribute.test(node.name.getText(source)) && node.initializer) {
        if (ts.isStringLiteral(node.initializer)) add(node.initializer);
        else if (ts.isJsxExpression(node.initializer) && node.initializer.expression) add(node.initializer.expression);
      } else if (ts.isBinaryExpression(node) && node.operatorToken.kind === ts.SyntaxKind.EqualsToken
        && ts.isPropertyAccessExpression(node.left) && node.left.name.text === 'className') {
        add(node.right);
      } else if (ts.isPropertyAssignment(node) && classAttribute.test(node.name.getText(source))) {
        add(node.initializer);
      } else if (ts.isCallExpression(node) && ts.isPropertyAccessExpression(node.expression)
        && ts.isPropertyAccessExpression(node.expression.expression) && node.expression.expression.name.text === 'classList' && node.arguments[0]) {
        add(node.arguments[0]);
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return used;
}

/** Every class that a selector of the front end's style sheets names. */
function styledClasses(): Set<string> {
  const styled = new Set<string>();
  for (const file of filesUnder(webRoot, /\.css$/)) {
    const text = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    // The text before each "{" is a selector list or an at-rule's head; declarations never precede one.
    for (const match of text.matchAll(/([^{};]*)\{/g)) {
      const selector = match[1] ?? '';
      if (selector.trim().startsWith('@')) continue;
      for (const name of selector.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)) styled.add(name[1]!);
    }
  }
  return styled;
}

describe('style coverage', () => {
  const used = usedClasses();
  const styled = styledClasses();

  it('finds the class names of the components', () => {
    expect(used.length).toBeGreaterThan(300);
    expect(used.some((c) => c.name === 'primary-button')).toBe(true);
  });

  it('gives every class name a component uses a rule, or lists it as state-only with a reason', () => {
    const unstyled = used.filter((c) => {
      if (stateOnlyClasses.has(c.name)) return false;
      if (c.prefix) return ![...styled].some((s) => s.startsWith(c.name));
      return !styled.has(c.name);
    });
    const byName = new Map<string, Set<string>>();
    for (const c of unstyled) byName.set(c.name + (c.prefix ? '*' : ''), (byName.get(c.name + (c.prefix ? '*' : '')) ?? new Set()).add(c.file));
    expect([...byName].map(([name, files]) => `${name} (${[...files].join(', ')})`).sort()).toEqual([]);
  });

  it('keeps the state-only list to classes that are used and have no rule', () => {
    const usedNames = new Set(used.map((c) => c.name));
    for (const name of stateOnlyClasses.keys()) {
      expect(usedNames.has(name), `${name} is listed but no component uses it`).toBe(true);
      expect(styled.has(name), `${name} is listed as state-only but has a rule`).toBe(false);
    }
  });
});
