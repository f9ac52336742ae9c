// The chapter desk as the shell mounts it: the reader's desk with the study subsystem's chapter quiz
// and notes export handed in. The shell loads it on demand, so the desk, the quiz and the export
// arrive in one chunk, after the home screen.
import { ChapterDesk, type ChapterDeskProps } from '../../reader/chapterDesk/ChapterDesk';
import { ChapterQuizModal, exportChapterNotes } from '../../study';

export type ShellChapterDeskProps = Omit<ChapterDeskProps, 'renderQuiz' | 'onExportNotes'>;

export default function ShellChapterDesk(props: ShellChapterDeskProps) {
  return <ChapterDesk {...props} renderQuiz={(quiz) => <ChapterQuizModal {...quiz} open />} onExportNotes={exportChapterNotes} />;
}
