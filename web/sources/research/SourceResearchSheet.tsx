import { useEffect, useRef, useState } from 'react';
import { CjkText, ReaderSheet } from '../../app';
import { createConceptRelation, type ConceptRelation, type RelationEnd } from './conceptRelations';
import { SourceResearchValidationError } from './researchErrors';
import { endLabel, endOfKey, initialChoice, listedRelations, passageKey, sourcesKey, togglePassage } from './researchSheetModel';
import { compareSources, comparisonLimits, groupedNumber, matchedLines, type ComparisonResult, type ResearchSource } from './sourceComparison';
import './research.css';

export interface SourceResearchSheetProps {
  sources: ResearchSource[];
  initialSelectedSourceIds: string[];
  existingRelations: ConceptRelation[];
  /** Stored relations that could not be verified against these sources. */
  unverifiableStoredCount?: number;
  onJumpToSource(sourceId: string, passageId: string): void;
  onSaveRelation(relation: ConceptRelation): Promise<void>;
  onDeleteRelation?(relationId: string): Promise<void>;
  onClose(): void;
}

function errorText(error: unknown, fallback: string): string {
  return error instanceof SourceResearchValidationError ? error.message : fallback;
}

/** A relation as a small diagram: two passages, A and B, joined by a line. */
function RelationDiagram({ label }: { label: string }) {
  return (
    <svg role="img" aria-label={`概念連結：${label}`} viewBox="0 0 320 64" className="source-relation-diagram">
      <line x1="76" y1="32" x2="244" y2="32" />
      <circle cx="64" cy="32" r="10" />
      <circle cx="256" cy="32" r="10" />
      <text x="64" y="16" textAnchor="middle">A</text>
      <text x="256" y="16" textAnchor="middle">B</text>
    </svg>
  );
}

/** The comparison sheet: keyword search over the chosen sources and the reader's concept relations. */
export function SourceResearchSheet({
  sources,
  initialSelectedSourceIds,
  existingRelations,
  unverifiableStoredCount = 0,
  onJumpToSource,
  onSaveRelation,
  onDeleteRelation,
  onClose,
}: SourceResearchSheetProps) {
  const [initial] = useState(() => initialChoice(sources, initialSelectedSourceIds));
  const [chosenIds, setChosenIds] = useState<string[]>(initial);
  const [pickerAsked, setPickerAsked] = useState(initial.length < 2);
  const [query, setQuery] = useState('');
  const [shown, setShown] = useState<Record<string, number>>({});
  const [result, setResult] = useState<ComparisonResult | null>(null);
  const [chosenPassages, setChosenPassages] = useState<string[]>([]);
  const [relationText, setRelationText] = useState('');
  const [added, setAdded] = useState<ConceptRelation[]>([]);
  const [removed, setRemoved] = useState<string[]>([]);
  const [searching, setSearching] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const mounted = useRef(true);
  const savingNow = useRef(false);
  const generation = useRef(0);
  const key = sourcesKey(sources);
  const watchedKey = useRef(key);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (watchedKey.current === key) return;
    watchedKey.current = key;
    generation.current += 1;
    const known = new Set(sources.map((source) => source.id));
    setChosenIds((ids) => ids.filter((id) => known.has(id)));
    setResult(null);
    setChosenPassages([]);
    setShown({});
    setSearching(false);
    setSaving(false);
    savingNow.current = false;
    setError('');
  }, [key, sources]);

  const clearResults = () => {
    generation.current += 1;
    setShown({});
    setResult(null);
    setChosenPassages([]);
    setSearching(false);
    setError('');
  };

  const chosenSources = chosenIds.flatMap((id) => sources.filter((source) => source.id === id));
  const canSearch = chosenIds.length >= 2 && chosenIds.length <= 3 && query.trim() !== '' && !searching && !saving;

  const search = () => {
    if (searching) return;
    const searchGeneration = ++generation.current;
    setSearching(true);
    setError('');
    setShown({});
    setResult(null);
    setChosenPassages([]);
    const ids = [...chosenIds];
    const text = query;
    setTimeout(() => {
      let outcome: ComparisonResult | null = null;
      let failure = '';
      try {
        outcome = compareSources(sources, ids, text);
      } catch (caught) {
        failure = errorText(caught, '原文對照尚未完成，請再試一次。');
      }
      if (!mounted.current || generation.current !== searchGeneration) return;
      setResult(outcome);
      setError(failure);
      setSearching(false);
    }, 0);
  };

  const toggleSource = (id: string) => {
    setChosenIds((ids) => (ids.includes(id) ? ids.filter((entry) => entry !== id) : ids.length < 3 ? [...ids, id] : ids));
    clearResults();
  };

  const addRelation = () => {
    if (savingNow.current) return;
    if (chosenPassages.length !== 2) {
      setError('請先選取兩段原文，再建立概念連結。');
      return;
    }
    let relation: ConceptRelation;
    try {
      relation = createConceptRelation(endOfKey(chosenPassages[0]), endOfKey(chosenPassages[1]), relationText, chosenSources);
    } catch (caught) {
      setError(errorText(caught, '原文對照尚未完成，請再試一次。'));
      return;
    }
    const saveGeneration = ++generation.current;
    const savedKey = key;
    savingNow.current = true;
    setSaving(true);
    setError('');
    const settled = () => mounted.current && generation.current === saveGeneration && watchedKey.current === savedKey;
    onSaveRelation(relation).then(
      () => {
        if (!settled()) return;
        setAdded((list) => (list.some((entry) => entry.id === relation.id) ? list : [...list, relation]));
        setChosenPassages([]);
        setRelationText('');
        savingNow.current = false;
        setSaving(false);
      },
      (caught: unknown) => {
        if (!settled()) return;
        setError(errorText(caught, '概念連結尚未保存，請重試。'));
        savingNow.current = false;
        setSaving(false);
      },
    );
  };

  const remove = (id: string) => {
    if (!onDeleteRelation || savingNow.current) return;
    savingNow.current = true;
    setSaving(true);
    setError('');
    onDeleteRelation(id).then(
      () => {
        if (!mounted.current) return;
        setRemoved((list) => [...list, id]);
        savingNow.current = false;
        setSaving(false);
      },
      () => {
        if (!mounted.current) return;
        setError('概念連結尚未刪除，請重試。');
        savingNow.current = false;
        setSaving(false);
      },
    );
  };

  const listing = listedRelations(
    [...existingRelations, ...added].filter((relation) => !removed.includes(relation.id)),
    sources,
  );
  const unverifiable = listing.unverifiable + unverifiableStoredCount;
  const showSummary = initial.length >= 2 && !pickerAsked && chosenIds.length >= 2;
  const passageLabel = (end: RelationEnd) =>
    sources.find((source) => source.id === end.sourceId)?.passages.find((passage) => passage.id === end.passageId)?.label ?? '原文段落';

  return (
    <ReaderSheet title="原文對照" eyebrow="核對來源" className="source-research-sheet" onClose={onClose}>
      <p className="source-research-status">搜尋選定來源中的原文，點選結果可回到出處。</p>
      {sources.length === 0 ? (
        <>
          <h3>目前沒有可對照的來源</h3>
          <p>先保存或處理至少兩份本機來源，再回到這裡找原文對照。</p>
        </>
      ) : (
        <>
          {showSummary ? (
            <p className="source-research-summary">
              已選來源：{chosenSources.map((source) => source.title).join('、')}
              <button type="button" onClick={() => setPickerAsked(true)}>
                調整來源
              </button>
            </p>
          ) : (
            <fieldset className="source-research-picker">
              <legend>選取 2–3 個來源</legend>
              {sources.map((source) => {
                const ticked = chosenIds.includes(source.id);
                return (
                  <label key={source.id}>
                    <input
                      type="checkbox"
                      aria-label={`選取來源：${source.title}`}
                      checked={ticked}
                      disabled={saving || (!ticked && chosenIds.length >= 3)}
                      onChange={() => toggleSource(source.id)}
                    />
                    <span>{source.title}</span>
                    <span>{`${source.passages.length} 段原文`}</span>
                  </label>
                );
              })}
            </fieldset>
          )}
          <form
            className="source-research-search"
            onSubmit={(event) => {
              event.preventDefault();
              if (canSearch) search();
            }}
          >
            <label>
              搜尋關鍵字
              <input
                type="search"
                value={query}
                placeholder="例如：風險、限制、研究方法"
                disabled={saving}
                onChange={(event) => {
                  setQuery(event.target.value);
                  clearResults();
                }}
              />
            </label>
            <p className="source-research-counter">{`${query.length} / ${comparisonLimits.queryLength} 字；關鍵字逐字比對，不使用 AI 語意搜尋`}</p>
            <button type="submit" disabled={!canSearch}>
              {searching ? '對照中…' : '找原文對照'}
            </button>
          </form>
          {chosenIds.length < 2 ? <p>請先選取至少兩個來源。</p> : null}
        </>
      )}
      {error ? <p role="alert">{error}</p> : null}
      {result ? (
        <section className="source-research-result">
          <h3>{`「${result.query}」的原文對照`}</h3>
          <p>{`已檢查 ${groupedNumber(result.passageCount)} 段原文，結果按來源分開列出。`}</p>
          {result.sourceResults.map((entry) => {
            const count = shown[entry.sourceId] ?? comparisonLimits.matchesPerPage;
            return (
              <section key={entry.sourceId} className="source-research-source">
                <h4>{entry.title}</h4>
                {entry.matches.length === 0 ? <p>未找到符合關鍵字的段落</p> : null}
                <ul>
                  {entry.matches.slice(0, count).map((match) => {
                    const matchKey = passageKey(match);
                    const chosen = chosenPassages.includes(matchKey);
                    return (
                      <li key={matchKey} className="source-research-match">
                        <span className="source-research-label">{match.label}</span>
                        <div className="source-research-passage cjk-justified">
                          {matchedLines(match.text, result.query).map((line, index) => (
                            <p key={index}>
                              <CjkText text={line.text} marks={line.marks} />
                            </p>
                          ))}
                        </div>
                        <button
                          type="button"
                          aria-pressed={chosen}
                          disabled={saving || (!chosen && chosenPassages.length >= 2)}
                          onClick={() => {
                            setChosenPassages((list) => togglePassage(list, matchKey));
                            setError('');
                          }}
                        >
                          {chosen ? '已選取概念端點' : '選取這段'}
                        </button>
                        <button type="button" disabled={saving} onClick={() => onJumpToSource(match.sourceId, match.passageId)}>
                          回到原文
                        </button>
                      </li>
                    );
                  })}
                </ul>
                {entry.matches.length > count ? (
                  <button type="button" onClick={() => setShown((all) => ({ ...all, [entry.sourceId]: count + comparisonLimits.matchesPerPage }))}>
                    {`再顯示 20 段（共 ${entry.matches.length} 段）`}
                  </button>
                ) : null}
              </section>
            );
          })}
          <section className="source-relation-editor">
            <h4>我的概念連結</h4>
            {chosenPassages.length < 2 ? (
              <p>選取兩段原文後，寫下它們的關聯。</p>
            ) : (
              <>
                <p>{`已選取：${chosenPassages.map((entry) => passageLabel(endOfKey(entry))).join(' ↔ ')}`}</p>
                <label>
                  這兩段原文對我來說的關係
                  <textarea
                    rows={3}
                    value={relationText}
                    placeholder="例如：兩篇文章都指出限制條件會影響結果"
                    disabled={saving}
                    onChange={(event) => setRelationText(event.target.value)}
                  />
                </label>
                <p className="source-research-counter">{`${relationText.length} / 200 字`}</p>
                <button type="button" disabled={saving || relationText.trim() === ''} onClick={addRelation}>
                  {saving ? '加入中…' : '加入概念連結'}
                </button>
              </>
            )}
          </section>
        </section>
      ) : null}
      {unverifiable > 0 ? <p className="source-relation-unverifiable">{`有 ${unverifiable} 筆連結暫時無法在目前來源中核對。`}</p> : null}
      {listing.relations.length > 0 ? (
        <section className="source-relation-list">
          <h4>我的概念連結</h4>
          <ul>
            {listing.relations.map((relation) => (
              <li key={relation.id}>
                <RelationDiagram label={relation.label} />
                <p>{relation.label}</p>
                <button type="button" onClick={() => onJumpToSource(relation.from.sourceId, relation.from.passageId)}>
                  {endLabel(relation.from, sources)}
                </button>
                <button type="button" onClick={() => onJumpToSource(relation.to.sourceId, relation.to.passageId)}>
                  {endLabel(relation.to, sources)}
                </button>
                {onDeleteRelation ? (
                  <button type="button" disabled={saving} onClick={() => remove(relation.id)}>
                    移除這筆連結
                  </button>
                ) : null}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </ReaderSheet>
  );
}
