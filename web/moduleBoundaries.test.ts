// The front end's shape: the subsystems stand in one order, bottom to top, and each imports only
// those below it; each subsystem is entered through its index.ts (or one of the separately loaded
// modules, or a module loaded on demand with import(), by its own path), and no chain of imports
// leads back to where it started.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const webRoot = fileURLToPath(new URL('.', import.meta.url));
const subsystems = ['store', 'api', 'app', 'pdf', 'translation', 'reader', 'study', 'sources', 'account'];
const separatelyLoaded = new Set([
  'pageOcr', 'coverThumbnail', 'pdfWorker', 'PdfPage', 'ReflowPage', 'ChapterDesk',
  'LocalReadingWorkspace', 'ReaderApp', 'readableNotesArchive', 'pdfResearchSources', 'localStore', 'agentConnection',
]);
/**
 * The subsystems bottom to top: shipped code imports only folders on lower lines. `web/app` and
 * `web/account` span levels: their roots and other folders hold the lower part (the app's building
 * blocks; the session, sign-in and deletion), and the feature folders named here stand on their own
 * line above what they use. `main.tsx`, the composition root, may import any of them.
 */
const order: readonly (readonly string[])[] = [
  ['store'],
  ['api'],
  ['account'],
  ['app'],
  ['pdf'],
  ['translation'],
  ['reader'],
  ['study'],
  ['sources'],
  ['account/panel', 'app/sampleBook', 'app/settings'],
  ['app/home'],
  ['app/shell'],
];
const levels = new Map(order.flatMap((line, level) => line.map((folder) => [folder, level] as const)));
const compositionRoot = 'main.tsx';
const options: ts.CompilerOptions = { moduleResolution: ts.ModuleResolutionKind.Bundler, module: ts.ModuleKind.ESNext, jsx: ts.JsxEmit.ReactJSX };

interface ModuleImport {
  target: string;
  /** Erased on compiling (`import type`, `export type`, or every name a type): no run-time edge. */
  typeOnly: boolean;
  dynamic: boolean;
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'public' || entry.name === 'node_modules' ? [] : sourceFiles(full);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [full] : [];
  });
}

function isTypeOnly(node: ts.ImportDeclaration | ts.ExportDeclaration): boolean {
  if (ts.isExportDeclaration(node)) return node.isTypeOnly;
  const clause = node.importClause;
  if (!clause) return false;
  if (clause.isTypeOnly) return true;
  const bindings = clause.namedBindings;
  return !clause.name && bindings !== undefined && ts.isNamedImports(bindings) && bindings.elements.length > 0 && bindings.elements.every((e) => e.isTypeOnly);
}

function importsOf(file: string, text: string): ModuleImport[] {
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true);
  const found: ModuleImport[] = [];
  const add = (specifier: string, typeOnly: boolean, dynamic: boolean) => {
    const resolved = ts.resolveModuleName(specifier, file, options, ts.sys).resolvedModule;
    if (resolved && !resolved.isExternalLibraryImport) found.push({ target: path.resolve(resolved.resolvedFileName), typeOnly, dynamic });
  };
  const visit = (node: ts.Node) => {
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier)) {
      add(node.moduleSpecifier.text, isTypeOnly(node), false);
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword && node.arguments[0] && ts.isStringLiteralLike(node.arguments[0])) {
      add(node.arguments[0].text, false, true);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

function subsystemOf(file: string): string | undefined {
  const [first, ...rest] = path.relative(webRoot, file).split(path.sep);
  return rest.length > 0 && subsystems.includes(first) ? first : undefined;
}

/** The folder of the order that holds the file (the longest named folder around it), if any. */
function orderFolderOf(file: string): string | undefined {
  const parts = path.relative(webRoot, file).split(path.sep);
  if (parts.join('/') === compositionRoot) return compositionRoot;
  for (let length = parts.length - 1; length > 0; length -= 1) {
    const folder = parts.slice(0, length).join('/');
    if (levels.has(folder)) return folder;
  }
  return undefined;
}

const levelOf = (folder: string) => (folder === compositionRoot ? order.length : levels.get(folder)!);

/** The two folders when `from` imports a folder of the order at or above its own, else nothing. */
function upwardImport(from: string, to: string): [string, string] | undefined {
  const source = orderFolderOf(from);
  const target = orderFolderOf(to);
  if (!source || !target || source === target || target === compositionRoot) return undefined;
  return levelOf(target) >= levelOf(source) ? [source, target] : undefined;
}

const isTestCode = (file: string) => /\.test\.tsx?$/.test(file) || file.split(path.sep).includes('testing');

/** May `from` load `to` by its path? Within one subsystem, anything; across, only the front door,
 * a separately loaded module, or (from test code) the other subsystem's testing helpers. */
function entersThroughTheDoor(from: string, to: string): boolean {
  const target = subsystemOf(to);
  if (!target || subsystemOf(from) === target) return true;
  const inner = path.relative(path.join(webRoot, target), to).split(path.sep);
  if (inner.length === 1 && /^index\.tsx?$/.test(inner[0])) return true;
  if (inner.length === 2 && /^index\.tsx?$/.test(inner[1]) && levels.has(`${target}/${inner[0]}`)) return true;
  if (separatelyLoaded.has(path.basename(to).replace(/\.tsx?$/, ''))) return true;
  return inner[0] === 'testing' && isTestCode(from);
}

/** Strongly connected groups of more than one module (or a module importing itself). */
function cycles(graph: Map<string, string[]>): string[][] {
  let counter = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const groups: string[][] = [];
  const connect = (node: string) => {
    index.set(node, counter);
    low.set(node, counter++);
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!index.has(next)) {
        connect(next);
        low.set(node, Math.min(low.get(node)!, low.get(next)!));
      } else if (onStack.has(next)) low.set(node, Math.min(low.get(node)!, index.get(next)!));
    }
    if (low.get(node) !== index.get(node)) return;
    const group: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      group.push(member);
    } while (member !== node);
    if (group.length > 1 || graph.get(node)?.includes(node)) groups.push(group.sort());
  };
  for (const node of graph.keys()) if (!index.has(node)) connect(node);
  return groups;
}

const files = sourceFiles(webRoot);
const imports = new Map(files.map((file) => [file, importsOf(file, ts.sys.readFile(file) ?? '')]));
const shown = (file: string) => path.relative(webRoot, file).split(path.sep).join('/');

/** Modules whose top level acts on load (a statement, not only declarations and imports). */
function actsOnLoad(file: string): boolean {
  const source = ts.createSourceFile(file, ts.sys.readFile(file) ?? '', ts.ScriptTarget.Latest, true);
  return source.statements.some(
    (s) => !ts.isImportDeclaration(s) && !ts.isExportDeclaration(s) && !ts.isVariableStatement(s) &&
      !ts.isFunctionDeclaration(s) && !ts.isClassDeclaration(s) && !ts.isInterfaceDeclaration(s) &&
      !ts.isTypeAliasDeclaration(s) && !ts.isEnumDeclaration(s) && !ts.isModuleDeclaration(s) && !ts.isExportAssignment(s),
  );
}

describe('front-end module boundaries', () => {
  // An `import()` may name the module it loads on demand: routing it through an index would put
  // the module back into the importer's own chunk.
  it('reaches another subsystem only through its index or a separately loaded module', () => {
    const crossings = [...imports].flatMap(([file, list]) =>
      list
        .filter(({ target, dynamic }) => !dynamic && !entersThroughTheDoor(file, target))
        .map(({ target }) => `${shown(file)} -> ${shown(target)}`),
    );
    expect(crossings).toEqual([]);
  });

  // Type-only imports and imports on demand count too: either would tie a lower folder to a higher
  // one. Tests may assemble subsystems in any order.
  it('imports only subsystems below in the order', () => {
    const upward = [...imports].flatMap(([file, list]) =>
      isTestCode(file)
        ? []
        : list.flatMap(({ target }) => {
            const folders = upwardImport(file, target);
            return folders ? [`${folders[0]} -> ${folders[1]} (${shown(file)} -> ${shown(target)})`] : [];
          }),
    );
    expect(upward).toEqual([]);
  });

  it.each([
    ['a subsystem below', 'reader/pageView/drawPage.ts', 'pdf/index.ts', undefined],
    ['a subsystem above', 'translation/overview/BookOverviewSheet.tsx', 'reader/index.ts', ['translation', 'reader']],
    ['a building block from a feature', 'app/home/LandingStage.tsx', 'app/sheets/index.ts', undefined],
    ['a feature from a building block', 'app/index.ts', 'app/sampleBook/sampleBook.ts', ['app', 'app/sampleBook']],
    ['a feature on the same line', 'app/settings/SettingsModal.tsx', 'app/sampleBook/sampleBook.ts', ['app/settings', 'app/sampleBook']],
    ['the account panel from the session', 'account/index.ts', 'account/panel/index.ts', ['account', 'account/panel']],
    ['a folder inside its own subsystem part', 'account/session/accountServices.ts', 'account/deletion/accountDeletion.ts', undefined],
    ['any subsystem from the composition root', 'main.tsx', 'app/shell/ReaderApp.tsx', undefined],
  ])('judges the order of %s', (_, from, to, folders) => {
    expect(upwardImport(path.join(webRoot, from), path.join(webRoot, to))).toEqual(folders);
  });

  // An index that start-up code imports lives in the start-up chunk; an import() of it asks for
  // its whole namespace there, and so loads everything it re-exports at start-up (the PDF library
  // among them). Shipped code loads on demand by the module's own path.
  it('loads no index on demand', () => {
    const onDemand = [...imports].flatMap(([file, list]) =>
      isTestCode(file)
        ? []
        : list.filter(({ target, dynamic }) => dynamic && /^index\.tsx?$/.test(path.basename(target))).map(({ target }) => `${shown(file)} -> ${shown(target)}`),
    );
    expect(onDemand).toEqual([]);
  });

  it('has no import cycle among the modules loaded at run time', () => {
    const graph = new Map(
      [...imports].map(([file, list]) => [file, list.filter((i) => !i.typeOnly && !i.dynamic).map((i) => i.target)]),
    );
    expect(cycles(graph).map((group) => group.map(shown))).toEqual([]);
  });

  // The bundle keeps only what an index re-exports and something uses, so every module that acts
  // on load must be declared in package.json's "sideEffects".
  it('declares every module that acts on load as having side effects', () => {
    const declared: string[] = JSON.parse(readFileSync(path.join(webRoot, '../package.json'), 'utf8')).sideEffects;
    const undeclared = files
      .filter((file) => !isTestCode(file) && actsOnLoad(file))
      .map((file) => `./web/${shown(file)}`)
      .filter((file) => !declared.includes(file));
    expect(undeclared).toEqual([]);
  });

  it.each([
    ['an inner file of another subsystem', 'translation/pageRun/expandPage.ts', 'pdf/lines/paragraphs.ts', false],
    ['another subsystem\'s index', 'translation/pageRun/expandPage.ts', 'pdf/index.ts', true],
    ['a separately loaded module', 'translation/pageRun/pageBlocks.ts', 'pdf/recognition/pageOcr.ts', true],
    ['testing helpers from a test', 'translation/bookMap/bookMap.test.ts', 'pdf/testing/blockFixtures.ts', true],
    ['testing helpers from shipped code', 'translation/bookMap/bookMap.ts', 'pdf/testing/blockFixtures.ts', false],
    ['an inner file of its own subsystem', 'pdf/lines/paragraphs.ts', 'pdf/structure/sectionBuilder.ts', true],
    ['the door of a feature folder standing on its own', 'app/shell/ReaderApp.tsx', 'account/panel/index.ts', true],
    ['an inner file of a feature folder', 'app/shell/ReaderApp.tsx', 'account/panel/AuthOverlayView.tsx', false],
  ])('judges %s', (_, from, to, allowed) => {
    expect(entersThroughTheDoor(path.join(webRoot, from), path.join(webRoot, to))).toBe(allowed);
  });

  it('finds a cycle of three and a module importing itself', () => {
    const graph = new Map([['a', ['b']], ['b', ['c']], ['c', ['a']], ['d', ['d']], ['e', ['a']]]);
    expect(cycles(graph)).toEqual([['a', 'b', 'c'], ['d']]);
  });
});
